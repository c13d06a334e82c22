#include "app/shell/TrayHostWatch.h"

#include <QDBusConnectionInterface>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace ostrel {
namespace {

// Whether a client owns the X11 system tray's selection of the first screen.
bool xembedTrayOwned()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return false;
    const std::string name = "_NET_SYSTEM_TRAY_S0";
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
    std::free(owner);
    return owned;
}

}  // namespace

TrayHostWatch::TrayHostWatch(QDBusConnection bus, std::function<bool()> xembedTray, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), xembedTray_(std::move(xembedTray))
{
    watcher_.setConnection(bus_);
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    watcher_.addWatchedService(QString::fromLatin1(watcherService));
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHostWatch::changed);
}

std::unique_ptr<TrayHostWatch> TrayHostWatch::ofDesktop()
{
    return std::make_unique<TrayHostWatch>(QDBusConnection::sessionBus(), &xembedTrayOwned);
}

bool TrayHostWatch::present() const
{
    if (bus_.isConnected() && bus_.interface() != nullptr &&
        bus_.interface()->isServiceRegistered(QString::fromLatin1(watcherService)).value())
        return true;
    return xembedTray_ && xembedTray_();
}

}  // namespace ostrel
