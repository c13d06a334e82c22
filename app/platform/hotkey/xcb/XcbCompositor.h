#pragma once

// Whether a compositing manager, or another holder of a display-wide X11 selection, runs on
// the X11 display, so that windows may be see-through or dock into a tray.

#include <string>

namespace ostrel {

// Whether some client owns the named selection of the first screen; false off X11.
bool xcbSelectionOwned(const std::string& selection);

// False off X11 too: a window there cannot count on one.
bool xcbCompositorRunning();

}  // namespace ostrel
