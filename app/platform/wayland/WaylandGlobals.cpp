/*
 * Finds the compositor's window-export and activation interfaces on the Wayland connection Qt
 * already holds, and the surface of a window to use them with. The lookup runs on an event queue
 * of its own, so it can wait for the compositor's answers without dispatching Qt's events. Whoever
 * shares the result must expect null members, one for each interface the compositor did not
 * announce.
 */
#include "app/platform/wayland/WaylandGlobals.h"

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-foreign-unstable-v1-client-protocol.h"
#include "xdg-foreign-unstable-v2-client-protocol.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>

namespace ostrel {
namespace {

QPlatformNativeInterface* waylandInterface()
{
    // A prefix match, so that "wayland-egl" counts as well as "wayland".
    if (qGuiApp == nullptr || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    return QGuiApplication::platformNativeInterface();
}

// Filled in by the registry's announcements during the roundtrip, then handed over to the
// WaylandGlobals, which destroys what was bound.
struct Binding {
    zxdg_exporter_v2* exporter = nullptr;
    zxdg_exporter_v1* firstExporter = nullptr;
    xdg_activation_v1* activation = nullptr;
};

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    // The null checks keep the first announcement of each interface; binding another would
    // overwrite the pointer and leave the earlier proxy with no owner.
    auto* binding = static_cast<Binding*>(data);
    // Version 1 of each: all that is asked of them.
    if (std::strcmp(interface, zxdg_exporter_v2_interface.name) == 0 && binding->exporter == nullptr)
        binding->exporter =
            static_cast<zxdg_exporter_v2*>(wl_registry_bind(registry, name, &zxdg_exporter_v2_interface, 1));
    else if (std::strcmp(interface, zxdg_exporter_v1_interface.name) == 0 && binding->firstExporter == nullptr)
        binding->firstExporter =
            static_cast<zxdg_exporter_v1*>(wl_registry_bind(registry, name, &zxdg_exporter_v1_interface, 1));
    else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && binding->activation == nullptr)
        binding->activation =
            static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

// The listener needs both handlers, as libwayland calls through the pointer; a withdrawn global
// changes nothing here.
void withdrawn(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{announced, withdrawn};

}  // namespace

std::shared_ptr<WaylandGlobals> WaylandGlobals::ofApplication()
{
    QPlatformNativeInterface* native = waylandInterface();
    auto* display =
        native != nullptr ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (display == nullptr)
        return nullptr;
    wl_event_queue* queue = wl_display_create_queue(display);
    if (queue == nullptr)
        return nullptr;
    std::shared_ptr<WaylandGlobals> globals(new WaylandGlobals(display, queue));
    // The registry is made on a wrapper already on our queue, so that no announcement reaches
    // Qt's queue first; it goes once the interfaces are bound.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    // The object is still returned, with its interfaces null, and its destructor frees the queue.
    if (wrapper == nullptr)
        return globals;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    // The registry has already inherited the queue and passes it on to the proxies bound through
    // it, so the wrapper can go.
    wl_proxy_wrapper_destroy(wrapper);
    Binding binding;
    wl_registry_add_listener(registry, &registryListener, &binding);
    // The announcements are dispatched inside this call, on this thread, so the binding on the
    // stack is filled when it returns.
    globals->roundtrip();
    // Destroyed before the binding goes out of scope, since the listener holds its address. The
    // bound proxies live on without the registry.
    wl_registry_destroy(registry);
    globals->exporter_ = binding.exporter;
    globals->firstExporter_ = binding.firstExporter;
    globals->activation_ = binding.activation;
    return globals;
}

WaylandGlobals::WaylandGlobals(wl_display* display, wl_event_queue* queue) : display_(display), queue_(queue) {}

// The proxies go before the queue they are attached to, and the flush sends their destroy
// requests. The display is Qt's and stays connected.
WaylandGlobals::~WaylandGlobals()
{
    if (exporter_ != nullptr)
        zxdg_exporter_v2_destroy(exporter_);
    if (firstExporter_ != nullptr)
        zxdg_exporter_v1_destroy(firstExporter_);
    if (activation_ != nullptr)
        xdg_activation_v1_destroy(activation_);
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
}

// Blocks until the compositor has handled the requests sent so far, dispatching only this queue's
// events; false means the connection failed.
bool WaylandGlobals::roundtrip() const
{
    return wl_display_roundtrip_queue(display_, queue_) >= 0;
}

wl_surface* WaylandGlobals::toplevelSurface(QWindow* window)
{
    QPlatformNativeInterface* native = waylandInterface();
    // A window has no platform handle until it is created, and a hidden one has no toplevel to
    // name.
    if (native == nullptr || window == nullptr || !window->isVisible() || window->handle() == nullptr)
        return nullptr;
    const Qt::WindowType type = window->type();
    if (type != Qt::Window && type != Qt::Dialog)
        return nullptr;
    // Qt's shell gives the window an xdg_toplevel only when it is one; anything else would be
    // a protocol error that ends the connection.
    if (native->nativeResourceForWindow("xdg_toplevel", window) == nullptr)
        return nullptr;
    // The surface remains Qt's: use it while the window is shown, and never destroy it.
    return static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
}

}  // namespace ostrel
