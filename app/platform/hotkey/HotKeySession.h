#pragma once

// Which kind of session the desktop runs, as far as a global key is concerned. In an X11
// session a key grab on the root window takes the key over every application; in a Wayland
// session no client can grab one (even an X11 grab through XWayland sees the key only while an
// X11 window has the keyboard), and only the desktop's shortcuts portal hands one out.

#include "ostrelkit/platform/Environment.h"

namespace ostrel {

enum class HotKeySession { x11, wayland };

// Judged by the session's own variables, never by the toolkit's platform: the session type
// when it names X11 or Wayland, else whether a Wayland display is set.
HotKeySession hotKeySession(const Environment& environment);

}  // namespace ostrel
