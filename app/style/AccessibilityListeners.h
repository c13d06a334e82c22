#pragma once

// What the clients of the accessibility bus have asked to hear, kept current from the
// registry's notices of listeners coming and going, as Qt's bridge keeps it for the events it
// sends itself: an event no client listens to need not be sent.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

class QDBusPendingCallWatcher;

namespace ostrel {

class AccessibilityListeners final : public QObject {
    Q_OBJECT
public:
    // Asks the registry on `bus` (the connection of Qt's bridge) now and on each change.
    explicit AccessibilityListeners(QDBusConnection bus, QObject* parent = nullptr);

    // Whether some client listens to `event` ("object:state-changed:visible").
    bool hears(const QString& event) const { return covers(registered_, event); }

    // Whether one of the registered event names, as clients give them ("object:state-changed",
    // "Object:StateChanged:Visible", "object:", or "" for every event), takes in `event`.
    static bool covers(const QStringList& registered, const QString& event);

private slots:
    void refresh();

private:
    void take(QDBusPendingCallWatcher* reply);

    QDBusConnection bus_;
    QStringList registered_;
};

}  // namespace ostrel
