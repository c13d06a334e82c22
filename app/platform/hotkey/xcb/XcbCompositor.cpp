/*
 * Finds out whether a program such as a compositor is present by asking the X server who owns a
 * well-known selection. Both questions are blocking round trips on Qt's own connection, and a
 * failed reply at either step reads as "not owned".
 */
#include "app/platform/hotkey/xcb/XcbCompositor.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace ostrel {

bool xcbSelectionOwned(const std::string& name)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return false;
    // The 1 means "only if it exists": an unknown name yields no atom instead of creating one, and
    // nobody can own it.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (atom == nullptr)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
    // Replies belong to the caller; free accepts the null of a failed request.
    std::free(owner);
    return owned;
}

bool xcbCompositorRunning()
{
    // A compositor owns the selection named after the screen it composites.
    return xcbSelectionOwned("_NET_WM_CM_S0");
}

}  // namespace ostrel
