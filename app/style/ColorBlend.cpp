#include "app/style/Color.h"

#include <array>

namespace ostrel {

QColor blended(const QColor& color, const QColor& toward, double fraction)
{
    // A colour without an sRGB form (an invalid one) counts as black.
    const auto components = [](const QColor& c) {
        const QColor rgb = c.isValid() ? c.toRgb() : QColor(0, 0, 0);
        return std::array<double, 3>{rgb.redF(), rgb.greenF(), rgb.blueF()};
    };
    const double t = !(fraction > 0) ? 0.0 : (fraction > 1 ? 1.0 : fraction);  // NaN keeps the colour
    const auto from = components(color);
    const auto to = components(toward);
    std::array<double, 3> mixed{};
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = from[i] + t * (to[i] - from[i]);
    return QColor::fromRgbF(static_cast<float>(mixed[0]), static_cast<float>(mixed[1]),
                            static_cast<float>(mixed[2]), 1.0F);
}

}  // namespace ostrel
