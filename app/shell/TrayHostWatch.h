#pragma once

// Whether the desktop has somewhere to show a tray icon, and word when that changes.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>

#include <functional>
#include <memory>

namespace ostrel {

// Whether the desktop has a tray: a StatusNotifierWatcher on the session bus, or an X11
// system tray (XEmbed). `changed` fires when the watcher comes or goes, so that a tray host
// started after the application still gets its icon. An X11 tray tells of itself only to
// clients that watch the root window's messages; instead its selection's owner is asked
// again every few seconds, and `changed` fires when the answer turns.
//
// Asking here never asks the toolkit's own tray support: the toolkit settles once per
// process, as it makes its first icon, whether icons go over D-Bus, and settles it wrongly
// when no watcher is there yet.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr std::chrono::seconds xembedRecheck{5};

    // `xembedTray` tells whether an X11 system tray is there; none: never.
    explicit TrayHostWatch(QDBusConnection bus, std::function<bool()> xembedTray = {}, QObject* parent = nullptr);
    // Over the session bus and, on X11, the owner of the first screen's tray selection.
    static std::unique_ptr<TrayHostWatch> ofDesktop();

    bool present() const;
    // Asks again whether an X11 tray is there (the timer does every few seconds).
    void recheckXembed();

signals:
    void changed();

private:
    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    std::function<bool()> xembedTray_;
    bool xembedSeen_ = false;
    QTimer xembedTimer_;
};

}  // namespace ostrel
