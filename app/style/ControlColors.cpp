#include "app/style/ControlColors.h"

namespace ostrel {

const DynamicColor& ControlColors::outline()
{
    static const DynamicColor color(QColor("#7A6F64"), QColor("#8A8075"));
    return color;
}

const DynamicColor& ControlColors::accentOutline()
{
    static const DynamicColor color(QColor("#8B582B"), QColor("#C9813F"));
    return color;
}

const DynamicColor& ControlColors::knob()
{
    static const DynamicColor color(QColor("#FFFFFF"), QColor("#D8D0C5"));
    return color;
}

const DynamicColor& ControlColors::accentInk()
{
    static const DynamicColor color(QColor("#7A4C24"), QColor("#D9A06A"));
    return color;
}

}  // namespace ostrel
