/*
 * Passes an activation token to the compositor for one of the application's windows, over globals
 * looked up once and then kept.
 */
#include "app/platform/wayland/WaylandActivation.h"

#include "app/platform/wayland/WaylandGlobals.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QWindow>

#include <wayland-client.h>

namespace ostrel {

WaylandActivation::WaylandActivation() = default;
WaylandActivation::~WaylandActivation() = default;

bool WaylandActivation::activate(QWindow* window, const std::string& token)
{
    // A null result is remembered too, so a platform without Wayland is not asked again.
    if (!asked_) {
        globals_ = WaylandGlobals::ofApplication();
        asked_ = true;
    }
    if (globals_ == nullptr || globals_->activation() == nullptr || token.empty())
        return false;
    wl_surface* surface = WaylandGlobals::toplevelSurface(window);
    if (surface == nullptr)
        return false;
    xdg_activation_v1_activate(globals_->activation(), token.c_str(), surface);
    // Requests are only buffered until flushed; true means sent, not that the compositor agreed.
    wl_display_flush(globals_->display());
    return true;
}

}  // namespace ostrel
