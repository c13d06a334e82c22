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

    // Whether some client listens to events of `kind` ("object:state-changed"), to all of them
    // or to some.
    bool hears(const QString& kind) const { return covers(registered_, kind); }

    // Whether one of the registered event names, as clients give them ("object:state-changed",
    // "Object:StateChanged:Showing", "object:", or "" for every event), takes in all events of
    // `kind` or some of them.
    static bool covers(const QStringList& registered, const QString& kind);

private slots:
    void refresh();

private:
    void take(QDBusPendingCallWatcher* reply);

    QDBusConnection bus_;
    QStringList registered_;
};

}  // namespace ostrel
