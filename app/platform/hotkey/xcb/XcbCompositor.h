#pragma once

// Whether a compositing manager runs on the X11 display, so that windows may be see-through.

namespace ostrel {

// False off X11 too: a window there cannot count on one.
bool xcbCompositorRunning();

}  // namespace ostrel
