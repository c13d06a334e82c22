#include "app/style/VisibilityNotices.h"

#include "app/style/AccessibilityListeners.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// The application an AT-SPI event comes from: its bus name and its root's path.
struct ApplicationReference {
    QString service;
    QDBusObjectPath path;
};

}  // namespace

Q_DECLARE_METATYPE(ApplicationReference)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const ApplicationReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ApplicationReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

}  // namespace

namespace ostrel {

bool visibleStateHeard()
{
    if (!QAccessible::isActive())
        return false;
    static AccessibilityListeners* listeners = nullptr;
    if (listeners == nullptr) {
        // Qt's bridge opens its connection a moment after the application starts.
        QDBusConnection bus(QStringLiteral("a11y"));
        if (!bus.isConnected())
            return false;
        listeners = new AccessibilityListeners(bus, QCoreApplication::instance());
    }
    // Qt's bridge sends its own state changes once a client listens to any: libatspi keeps
    // every state change it is sent in its clients' memory, whichever they listen to.
    return listeners->hears(QStringLiteral("object:state-changed"));
}

void sendVisibleState(QAccessibleInterface& accessible, bool visible)
{
    // The name Qt's bridge gives its connection to the accessibility bus.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected() || !accessible.isValid())
        return;
    static const bool registered = [] {
        qDBusRegisterMetaType<ApplicationReference>();
        return true;
    }();
    (void)registered;
    // The path the bridge gives the object: its unique id under the accessibles' prefix.
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(&accessible));
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal << QStringLiteral("visible") << (visible ? 1 : 0) << 0 << QVariant::fromValue(QDBusVariant(0))
           << QVariant::fromValue(ApplicationReference{bus.baseService(),
                                                       QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))});
    bus.send(signal);
}

}  // namespace ostrel
