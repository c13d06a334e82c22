#pragma once

// A colour with a light and a dark value, resolved for the widget being drawn each time
// it is asked, so that a change of scheme shows at the next paint.

#include "app/style/ColorScheme.h"
#include "app/style/Palette.h"

#include <QColor>

class QWidget;

namespace ostrel {

class DynamicColor {
public:
    DynamicColor(QColor light, QColor dark) : light_(light), dark_(dark) {}
    DynamicColor(PaletteColor color);  // NOLINT(google-explicit-constructor): a table colour is one

    QColor resolved(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark_ : light_; }
    QColor resolved(const QWidget* widget) const { return resolved(colorSchemeOf(widget)); }

    // The same colour with its opacity multiplied by `opacity`, in both schemes.
    DynamicColor opacity(double opacity) const;

    const QColor& light() const { return light_; }
    const QColor& dark() const { return dark_; }
    bool operator==(const DynamicColor&) const = default;

private:
    QColor light_;
    QColor dark_;
};

}  // namespace ostrel
