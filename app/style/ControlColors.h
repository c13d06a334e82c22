#pragma once

// The colours of the kit's controls beyond the palette's: an edge that shows on every paper of
// its scheme at 3:1 or more, the edge of a control filled with the accent, a switch's knob,
// the accent, the green and the red deepened for text, and a fill deepened for white words on it.

#include "app/style/DynamicColor.h"

#include <QColor>

namespace ostrel {

struct ControlColors {
    static const DynamicColor& outline();
    // The accent darkened where the accent alone is too light for the paper.
    static const DynamicColor& accentOutline();
    static const DynamicColor& knob();
    // The accent as text on paper or a selected row, at 4.5:1 or more (a search's match).
    static const DynamicColor& accentInk();
    // The success green and the over-the-limit red as words on paper, at 4.5:1 or more: the
    // table's own are a touch too light on light paper and too dark on dark paper.
    static const DynamicColor& successInk();
    static const DynamicColor& overInk();
    // `fill` drawn deeper in its own hue just as far as white words read on it at 4.5:1, on the
    // fill lifted `lift` of the way toward white too (the light top of a gradient made from it);
    // a fill dark enough already is kept.
    static QColor underWhiteLabel(const QColor& fill, double lift = 0.0);
    // How opaque a disabled control is drawn, its paper showing through: the kit's secondary
    // button dims its label as far.
    static constexpr double disabledOpacity = 0.4;
};

}  // namespace ostrel
