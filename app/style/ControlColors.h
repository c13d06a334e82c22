#pragma once

// The colours of the kit's controls beyond the palette's: an edge that shows on every paper of
// its scheme at 3:1 or more, the edge of a control filled with the accent, a switch's knob,
// and the accent deepened for text.

#include "app/style/DynamicColor.h"

namespace ostrel {

struct ControlColors {
    static const DynamicColor& outline();
    // The accent darkened where the accent alone is too light for the paper.
    static const DynamicColor& accentOutline();
    static const DynamicColor& knob();
    // The accent as text on paper or a selected row, at 4.5:1 or more (a search's match).
    static const DynamicColor& accentInk();
};

}  // namespace ostrel
