/*
 * Builds colour pairs from palette entries and fades both halves alike.
 */
#include "app/style/DynamicColor.h"

namespace ostrel {

namespace {

QColor faded(QColor color, double opacity)
{
    // Multiplies instead of replacing: alpha 0.5 faded by 0.5 becomes 0.25.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

}  // namespace

DynamicColor::DynamicColor(PaletteColor color)
    : light_(paletteEntry(color).light), dark_(paletteEntry(color).dark)
{
}

DynamicColor DynamicColor::opacity(double opacity) const
{
    return DynamicColor(faded(light_, opacity), faded(dark_, opacity));
}

}  // namespace ostrel
