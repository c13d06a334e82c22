#pragma once

// A window of ours named for another process under Wayland: the handle the compositor's
// exporter (xdg-foreign) gives its toplevel surface, by which the desktop's portal makes its
// panel the window's child. The handle holds while this object lives.

#include <QString>

#include <memory>

class QWindow;
struct zxdg_exported_v1;
struct zxdg_exported_v2;

namespace ostrel {

class WaylandGlobals;

class WaylandWindowExport {
public:
    // `window`'s handle, from the second version of the exporter where the compositor offers
    // it, else from the first; none when Qt's platform is not Wayland, the compositor has no
    // exporter, or the window is not shown as a toplevel window.
    static std::unique_ptr<WaylandWindowExport> of(QWindow* window, const std::shared_ptr<WaylandGlobals>& globals);
    ~WaylandWindowExport();
    WaylandWindowExport(const WaylandWindowExport&) = delete;
    WaylandWindowExport& operator=(const WaylandWindowExport&) = delete;

    const QString& handle() const { return handle_; }

private:
    explicit WaylandWindowExport(std::shared_ptr<WaylandGlobals> globals);

    std::shared_ptr<WaylandGlobals> globals_;
    zxdg_exported_v2* exported_ = nullptr;
    zxdg_exported_v1* firstExported_ = nullptr;
    QString handle_;
};

}  // namespace ostrel
