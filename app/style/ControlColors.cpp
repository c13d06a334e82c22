/*
 * Holds the light and dark colour pairs of control parts and works out how far a fill must darken
 * before white words read on it. The pairs are built on first use and handed out by reference. A
 * fill is scaled down, lifted toward white and measured for contrast, and a bisection repeats that
 * until it closes in on the lightest shade that passes.
 */
#include "app/style/ControlColors.h"

#include "app/style/Color.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// White words on a fill read at this much or more: 4.5:1, with room for rounding.
constexpr double labelContrast = 4.6;

// Relative luminance as WCAG defines it, from 0 for black to 1 for white; alpha is not counted.
double luminance(const QColor& color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double againstWhite(const QColor& color)
{
    // White has luminance 1, so black gives 1.05 / 0.05 = 21 and white itself gives 1.
    return 1.05 / (luminance(color) + 0.05);
}

QColor scaled(const QColor& color, double factor)
{
    return QColor::fromRgbF(static_cast<float>(color.redF() * factor), static_cast<float>(color.greenF() * factor),
                            static_cast<float>(color.blueF() * factor), color.alphaF());
}

}  // namespace

QColor ControlColors::underWhiteLabel(const QColor& fill, double lift)
{
    const QColor white(Qt::white);
    const auto reads = [&](double factor) {
        return againstWhite(blended(scaled(fill, factor), white, lift)) >= labelContrast;
    };
    if (reads(1.0))
        return fill;
    // `light` is always a factor that failed, as 1.0 just did; `dark` is one that passed, or the
    // untried 0 (black). If 0.5 passes, 0.75 is tried next.
    double dark = 0.0;
    double light = 1.0;
    for (int step = 0; step < 16; ++step) {
        const double middle = (dark + light) / 2;
        (reads(middle) ? dark : light) = middle;
    }
    return scaled(fill, dark);
}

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

const DynamicColor& ControlColors::successInk()
{
    static const DynamicColor color(QColor("#327649"), Color::success().dark());
    return color;
}

const DynamicColor& ControlColors::overInk()
{
    static const DynamicColor color(QColor("#B03F27"), QColor("#EC8066"));
    return color;
}

}  // namespace ostrel
