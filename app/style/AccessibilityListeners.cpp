/*
 * Keeps the event names that the accessibility registry reports as listened for, and matches an
 * event kind against such a list. Each change signal from the registry leads to a new question,
 * and the answer arrives later in take(), which replaces the whole list. Until a first usable
 * answer arrives, registered_ keeps its initial value.
 */
#include "app/style/AccessibilityListeners.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ostrel {

namespace {

const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");

// An event name as the registry may hold it, in one spelling: lower case, without dashes, with
// no colon at its end ("Object:StateChanged:" and "object:state-changed" alike).
QString plain(QString name)
{
    name = name.toLower().remove(QLatin1Char('-'));
    // A name of nothing but colons ends up empty, which covers() counts as a match for any kind.
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

}  // namespace

AccessibilityListeners::AccessibilityListeners(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus))
{
    // Connected before the first question, so that a change made while its answer is under way
    // prompts another.
    for (const char* change : {"EventListenerRegistered", "EventListenerDeregistered"})
        bus_.connect(registry, registryPath, registry, QString::fromLatin1(change), this, SLOT(refresh()));
    refresh();
}

bool AccessibilityListeners::covers(const QStringList& registered, const QString& kind)
{
    const QString wanted = plain(kind);
    for (const QString& name : registered) {
        // The colon added below makes a prefix end at a whole part: "object" covers
        // "object:state-changed", but "obj" does not. The test runs both ways, so a listener to a
        // narrower name also counts for the wider kind.
        const QString listened = plain(name);
        // "object" takes in every state change; "object:state-changed:showing" some of them.
        if (listened.isEmpty() || wanted == listened || wanted.startsWith(listened + QLatin1Char(':')) ||
            listened.startsWith(wanted + QLatin1Char(':')))
            return true;
    }
    return false;
}

void AccessibilityListeners::refresh()
{
    const QDBusMessage ask = QDBusMessage::createMethodCall(registry, registryPath, registry,
                                                            QStringLiteral("GetRegisteredEvents"));
    // The call does not block. The pending watcher is a child of this object, so it goes too if
    // the object is destroyed before the answer.
    auto* reply = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, &AccessibilityListeners::take);
}

void AccessibilityListeners::take(QDBusPendingCallWatcher* reply)
{
    // Deletion is deferred because this runs inside the watcher's own signal, and it is asked for
    // first so that the early returns below release it too.
    reply->deleteLater();
    const QDBusMessage answer = reply->reply();
    // After an error, or an answer of another shape, the previous list stands.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return;
    // An array of (bus name, event name).
    const auto listeners = qvariant_cast<QDBusArgument>(answer.arguments().constFirst());
    if (listeners.currentType() != QDBusArgument::ArrayType)
        return;
    QStringList names;
    listeners.beginArray();
    while (!listeners.atEnd()) {
        QString client;
        QString name;
        listeners.beginStructure();
        // The client is read only to reach the event name behind it, as the fields come in order.
        listeners >> client >> name;
        listeners.endStructure();
        names.append(name);
    }
    listeners.endArray();
    registered_ = names;
}

}  // namespace ostrel
