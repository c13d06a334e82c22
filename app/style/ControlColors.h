#pragma once

// The colours of the kit's controls beyond the palette's: an edge that shows on every paper of
// its scheme at 3:1 or more, the edge of a control filled with the accent, and a switch's knob.

#include "app/style/DynamicColor.h"

namespace ostrel {

struct ControlColors {
    static const DynamicColor& outline();
    // The accent darkened where the accent alone is too light for the paper.
    static const DynamicColor& accentOutline();
    static const DynamicColor& knob();
};

}  // namespace ostrel
