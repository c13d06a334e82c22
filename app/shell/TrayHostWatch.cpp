/*
 * Answers whether a tray is there by asking the bus and the X11 check afresh at each call of
 * present(). Word of a change comes from two sources: the bus watcher when the service's owner
 * changes, and a timer that compares the X11 answer with the one last seen.
 */
#include "app/shell/TrayHostWatch.h"

#include "app/platform/hotkey/xcb/XcbCompositor.h"

#include <QDBusConnectionInterface>

namespace ostrel {
namespace {

// Whether a client owns the X11 system tray's selection of the first screen.
bool xembedTrayOwned()
{
    return xcbSelectionOwned("_NET_SYSTEM_TRAY_S0");
}

}  // namespace

TrayHostWatch::TrayHostWatch(QDBusConnection bus, std::function<bool()> xembedTray, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), xembedTray_(std::move(xembedTray))
{
    watcher_.setConnection(bus_);
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    watcher_.addWatchedService(QString::fromLatin1(watcherService));
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHostWatch::changed);
    if (xembedTray_) {
        // This first answer is the baseline, so a tray already there at construction raises no
        // changed at the first tick.
        xembedSeen_ = xembedTray_();
        xembedTimer_.setInterval(xembedRecheck);
        connect(&xembedTimer_, &QTimer::timeout, this, &TrayHostWatch::recheckXembed);
        xembedTimer_.start();
    }
}

void TrayHostWatch::recheckXembed()
{
    if (!xembedTray_)
        return;
    const bool seen = xembedTray_();
    if (seen == xembedSeen_)
        return;
    xembedSeen_ = seen;
    emit changed();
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
    // Asked only when no watcher is found on the bus. xembedSeen_ is left alone, so a question
    // here cannot swallow a change the timer has yet to report.
    return xembedTray_ && xembedTray_();
}

}  // namespace ostrel
