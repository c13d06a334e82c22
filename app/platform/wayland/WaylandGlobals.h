#pragma once

// The compositor's interfaces that Qt's Wayland platform does not offer us, bound on Qt's own
// connection to the compositor through an event queue of ours, so that our requests and their
// answers never pass through Qt's dispatch: the exporter of window handles (xdg-foreign, in
// its second version or its first, which GNOME 43's mutter and GTK 3 speak) and window
// activation (xdg-activation).

#include <memory>

class QWindow;
struct wl_display;
struct wl_event_queue;
struct wl_surface;
struct xdg_activation_v1;
struct zxdg_exporter_v1;
struct zxdg_exporter_v2;

namespace ostrel {

class WaylandGlobals {
public:
    // The compositor's interfaces on the running application's connection; none when Qt's
    // platform is not Wayland. Made again for each owner, and gone before the application.
    static std::shared_ptr<WaylandGlobals> ofApplication();
    ~WaylandGlobals();
    WaylandGlobals(const WaylandGlobals&) = delete;
    WaylandGlobals& operator=(const WaylandGlobals&) = delete;

    // Null when the compositor does not offer them.
    zxdg_exporter_v2* exporter() const { return exporter_; }
    zxdg_exporter_v1* firstExporter() const { return firstExporter_; }
    xdg_activation_v1* activation() const { return activation_; }

    wl_display* display() const { return display_; }
    wl_event_queue* queue() const { return queue_; }
    // Sends the requests made so far and serves our queue until the compositor has answered
    // them; false when the connection is broken.
    bool roundtrip() const;

    // The surface of `window` when it is shown as a toplevel window of its own (not a popup
    // or a tooltip, which the compositor's interfaces refuse), else null.
    static wl_surface* toplevelSurface(QWindow* window);

private:
    WaylandGlobals(wl_display* display, wl_event_queue* queue);

    wl_display* display_;
    wl_event_queue* queue_;
    zxdg_exporter_v2* exporter_ = nullptr;
    zxdg_exporter_v1* firstExporter_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
};

}  // namespace ostrel
