#pragma once

// The contrast ratio of two colours as the web's accessibility guidelines define it: from 1
// (the same) to 21 (black on white); body text asks for 4.5.

#include <QColor>
#include <QHash>
#include <QImage>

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

// The colour most of `picture` is drawn in: the ground whatever is written on it.
inline QColor groundOf(const QImage& picture)
{
    QHash<QRgb, int> seen;
    QRgb ground = 0;
    int most = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Unpremultiplied, its opacity dropped: a pictured widget's translucent paper counts
            // as its colour.
            const QRgb colour = picture.pixelColor(x, y).rgb();
            if (const int count = ++seen[colour]; count > most) {
                most = count;
                ground = colour;
            }
        }
    return QColor::fromRgb(ground);
}

// The contrast of the strongest ink drawn in `picture` against its ground: text drawn there
// reads at this, its smoothed edges aside.
inline double inkContrast(const QImage& picture)
{
    const QColor ground = groundOf(picture);
    double strongest = 1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            strongest = std::max(strongest, contrastRatio(picture.pixelColor(x, y), ground));
    return strongest;
}

}  // namespace ostrel::test
