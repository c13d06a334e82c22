#include "app/platform/hotkey/HotKeySession.h"

namespace ostrel {

HotKeySession hotKeySession(const Environment& environment)
{
    const std::string type = environment.variable("XDG_SESSION_TYPE").value_or("");
    if (type == "wayland")
        return HotKeySession::wayland;
    if (type == "x11")
        return HotKeySession::x11;
    // A session started without a login manager (startx, a compositor run from a console)
    // says "tty" or nothing; its display variables tell.
    return environment.variable("WAYLAND_DISPLAY").value_or("").empty() ? HotKeySession::x11 : HotKeySession::wayland;
}

}  // namespace ostrel
