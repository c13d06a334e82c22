/*
 * Asks the compositor to export a toplevel surface and blocks until it has the handle, using the
 * second protocol version when offered and the first otherwise. The listener writes into the
 * object's own string during the roundtrip, so the factory returns an object with a non-empty
 * handle or null. Destroying the object withdraws the export.
 */
#include "app/platform/wayland/WaylandWindowExport.h"

#include "app/platform/wayland/WaylandGlobals.h"

#include "xdg-foreign-unstable-v1-client-protocol.h"
#include "xdg-foreign-unstable-v2-client-protocol.h"

#include <QWindow>

#include <wayland-client.h>

#include <utility>

namespace ostrel {
namespace {

void handed(void* data, zxdg_exported_v2*, const char* handle)
{
    *static_cast<QString*>(data) = QString::fromUtf8(handle);
}

void firstHanded(void* data, zxdg_exported_v1*, const char* handle)
{
    *static_cast<QString*>(data) = QString::fromUtf8(handle);
}

// libwayland keeps a pointer to the listener, not a copy, so both tables have static lifetime.
const zxdg_exported_v2_listener exportedListener{handed};
const zxdg_exported_v1_listener firstExportedListener{firstHanded};

}  // namespace

std::unique_ptr<WaylandWindowExport> WaylandWindowExport::of(QWindow* window,
                                                             const std::shared_ptr<WaylandGlobals>& globals)
{
    if (globals == nullptr || (globals->exporter() == nullptr && globals->firstExporter() == nullptr))
        return nullptr;
    wl_surface* surface = WaylandGlobals::toplevelSurface(window);
    if (surface == nullptr)
        return nullptr;
    // Owned from here on, so every early return below destroys whatever was already exported.
    std::unique_ptr<WaylandWindowExport> exported(new WaylandWindowExport(globals));
    if (globals->exporter() != nullptr) {
        exported->exported_ = zxdg_exporter_v2_export_toplevel(globals->exporter(), surface);
        if (exported->exported_ == nullptr)
            return nullptr;
        // Must come before the roundtrip that delivers the handle. The address of handle_ stays
        // valid because the object is on the heap and cannot be copied.
        zxdg_exported_v2_add_listener(exported->exported_, &exportedListener, &exported->handle_);
    } else {
        exported->firstExported_ = zxdg_exporter_v1_export(globals->firstExporter(), surface);
        if (exported->firstExported_ == nullptr)
            return nullptr;
        zxdg_exported_v1_add_listener(exported->firstExported_, &firstExportedListener, &exported->handle_);
    }
    // The compositor answers the export with its handle at once.
    if (!globals->roundtrip() || exported->handle_.isEmpty())
        return nullptr;
    return exported;
}

WaylandWindowExport::WaylandWindowExport(std::shared_ptr<WaylandGlobals> globals) : globals_(std::move(globals)) {}

WaylandWindowExport::~WaylandWindowExport()
{
    if (exported_ != nullptr)
        zxdg_exported_v2_destroy(exported_);
    if (firstExported_ != nullptr)
        zxdg_exported_v1_destroy(firstExported_);
    // Destroying only queues the request; with no roundtrip to follow, the flush sends it.
    wl_display_flush(globals_->display());
}

}  // namespace ostrel
