#pragma once

// The contrast ratio of two colours as the web's accessibility guidelines define it: from 1
// (the same) to 21 (black on white); body text asks for 4.5.

#include <QColor>

#include <algorithm>
#include <cmath>

namespace ostrel::test {

inline double relativeLuminance(const QColor& color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

inline double contrastRatio(const QColor& one, const QColor& other)
{
    const double a = relativeLuminance(one);
    const double b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace ostrel::test
