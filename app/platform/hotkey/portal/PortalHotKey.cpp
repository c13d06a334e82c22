/*
 * Obtains a global key through two portal requests in a row, CreateSession and then BindShortcuts,
 * without blocking. A method call only starts a request; its outcome comes later as a Response
 * signal on the request's own path, which `pending_` holds so that the slots can tell a current
 * answer from a stale one. The session handle from the first answer is needed for the second
 * request, for matching later signals and for closing. Failures on the way end in `fail`, and
 * changes of state pass through `setRegistered`, which notifies the owner.
 */
#include "app/platform/hotkey/portal/PortalHotKey.h"

#include "app/platform/portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString sessionToken = QStringLiteral("ostrel_quick_copy");
const QString createToken = QStringLiteral("ostrel_create");
const QString bindToken = QStringLiteral("ostrel_bind");

// One shortcut as the portal passes them: its id and its options, "(sa{sv})".
struct PortalShortcut {
    QString id;
    QVariantMap options;
};

// Writes the fields in the order of the D-Bus signature; the reading operator below must keep the
// same order, or lists from the portal no longer decode.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

}  // namespace
}  // namespace ostrel

// The macro has to stand at global scope, after the type is complete and before the first use as a
// QVariant value, hence the namespace closed and opened again around it.
Q_DECLARE_METATYPE(ostrel::PortalShortcut)

namespace ostrel {
namespace {

void registerTypes()
{
    // A static initialised by a lambda registers the types once per process, however many keys are
    // made. The list type needs its own registration, as BindShortcuts sends a list.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    static_cast<void>(registered);
}

// The shortcuts a Response's results list under "shortcuts", or none when it lists none.
QList<PortalShortcut> shortcutsOf(const QVariantMap& results)
{
    QList<PortalShortcut> shortcuts;
    const QVariant listed = results.value(QStringLiteral("shortcuts"));
    // A missing entry gives an invalid QVariant, which cannot convert, so the list stays empty.
    if (listed.canConvert<QDBusArgument>())
        listed.value<QDBusArgument>() >> shortcuts;
    return shortcuts;
}

}  // namespace

PortalHotKey::PortalHotKey(QKeyCombination keys, QString description, Action action, QDBusConnection bus)
    : keys_(keys), description_(std::move(description)), action_(std::move(action)), bus_(std::move(bus))
{
    registerTypes();
    // Without a bus, or with a key that has no trigger text, no request is made: the answer is
    // final at once and `session_` stays empty, so the destructor has nothing to close.
    if (!bus_.isConnected() || trigger(keys_).isEmpty()) {
        settled_ = true;
        return;
    }
    // Subscribed before the session exists, so no early signal is missed; until `session_` is set,
    // `isOurSession` turns them all down.
    bus_.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                 SLOT(activated(QDBusMessage)));
    // The user may bind, change or remove the key later in the desktop's own settings.
    bus_.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"), this,
                 SLOT(shortcutsChanged(QDBusMessage)));
    // The first token names the request and so the path its Response comes on; the second names
    // the session.
    QVariantMap options{{QStringLiteral("handle_token"), createToken},
                        {QStringLiteral("session_handle_token"), sessionToken}};
    call(QStringLiteral("CreateSession"), {options}, createToken, SLOT(sessionCreated(QDBusMessage)));
}

PortalHotKey::~PortalHotKey()
{
    // Closing the session gives up its shortcut. NoBlock sends the message without waiting for a
    // reply, so destruction is not held up by the portal.
    if (!session_.isEmpty() && bus_.isConnected())
        bus_.call(QDBusMessage::createMethodCall(portalService, session_, sessionInterface, QStringLiteral("Close")),
                  QDBus::NoBlock);
}

QString PortalHotKey::trigger(QKeyCombination keys)
{
    // For Meta+Alt+L, the key lies 11 after Key_A, which gives 'l', and the result is
    // "LOGO+ALT+l". A key other than a letter or digit gives an empty string, which the
    // constructor takes as unusable.
    const Qt::Key key = keys.key();
    QString letter;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        letter = QChar(u'a' + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        letter = QChar(u'0' + (key - Qt::Key_0));
    else
        return {};
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    // In the order the desktop writes them ("Meta+Alt+L").
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    parts << letter;
    return parts.join(QLatin1Char('+'));
}

bool PortalHotKey::awaitResponse(const QString& token, const char* slot)
{
    // Listened for before the call, so that an answer quicker than the call's reply is heard.
    const QString request = portalRequestPath(bus_, token);
    return bus_.connect(portalService, request, requestInterface, QStringLiteral("Response"), this, slot);
}

void PortalHotKey::call(const QString& method, const QList<QVariant>& arguments, const QString& token,
                        const char* slot)
{
    if (!awaitResponse(token, slot)) {
        fail();
        return;
    }
    // Same path as the one just listened on; the slots compare it with the path of each Response.
    pending_ = portalRequestPath(bus_, token);
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    message.setArguments(arguments);
    // Parented to this object, so that a reply arriving after the key is destroyed runs nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    // Every portal with global shortcuts names the request by the token given, where the
    // answer is already awaited; only a failed call is left to hear of here.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // Deleted later because the watcher is still emitting the signal that led here.
        finished->deleteLater();
        // No portal, or one without global shortcuts: the key stays unregistered.
        if (QDBusPendingReply<QDBusObjectPath>(*finished).isError())
            fail();
    });
}

void PortalHotKey::sessionCreated(const QDBusMessage& response)
{
    // After `fail` has cleared `pending_`, a late Response matches nothing and cannot start the
    // binding.
    if (response.path() != pending_)
        return;
    const auto [code, results] = portalResponse(response);
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // The handle is accepted as an object path or as a plain string; a missing one ends up empty
    // and counts as failure below.
    session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
    if (code != 0 || session_.isEmpty()) {
        fail();
        return;
    }
    bind();
}

void PortalHotKey::bind()
{
    const PortalShortcut shortcut{QString::fromLatin1(shortcutID),
                                  {{QStringLiteral("description"), description_},
                                   {QStringLiteral("preferred_trigger"), trigger(keys_)}}};
    const QVariantMap options{{QStringLiteral("handle_token"), bindToken}};
    // The arguments go by position: session, shortcuts, parent window, options. The wrapped types
    // make QtDBus send an object path and a structure list, where a plain string would have the
    // wrong signature.
    call(QStringLiteral("BindShortcuts"),
         {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(QList<PortalShortcut>{shortcut}),
          QString(), options},
         bindToken, SLOT(shortcutsBound(QDBusMessage)));
}

void PortalHotKey::shortcutsBound(const QDBusMessage& response)
{
    if (response.path() != pending_)
        return;
    // The request is over, so a further Response on this path is ignored.
    pending_.clear();
    const auto [code, results] = portalResponse(response);
    bool bound = false;
    // Success of the request alone is not enough: the key counts as bound only when the answer
    // lists our id.
    for (const PortalShortcut& shortcut : shortcutsOf(results))
        bound = bound || shortcut.id == QLatin1String(shortcutID);
    // The user may have declined the key in the desktop's dialog.
    settled_ = true;
    // Comes after `settled_`, so a callback that asks `settled` sees the final state. A refusal
    // leaves `registered_` false as it was, and then no callback runs.
    setRegistered(code == 0 && bound);
}

bool PortalHotKey::isOurSession(const QVariant& handle) const
{
    const QString session =
        handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
    // The check for empty matters before the session is created: a handle that cannot be read
    // turns into an empty string and would otherwise match.
    return !session_.isEmpty() && session == session_;
}

void PortalHotKey::shortcutsChanged(const QDBusMessage& signal)
{
    const QList<QVariant> arguments = signal.arguments();
    if (arguments.size() < 2 || !isOurSession(arguments[0]) || !arguments[1].canConvert<QDBusArgument>())
        return;
    QList<PortalShortcut> shortcuts;
    arguments[1].value<QDBusArgument>() >> shortcuts;
    // The signal's list is taken as complete, so our id missing from it means that the key is no
    // longer bound.
    bool bound = false;
    for (const PortalShortcut& shortcut : shortcuts)
        bound = bound || shortcut.id == QLatin1String(shortcutID);
    setRegistered(bound);
}

void PortalHotKey::activated(const QDBusMessage& signal)
{
    const QList<QVariant> arguments = signal.arguments();
    if (arguments.size() < 2 || !isOurSession(arguments[0]) || arguments[1].toString() != QLatin1String(shortcutID))
        return;
    // A press of our shortcut on our session means the desktop has bound it, also after the
    // user declined it at first and bound it later without the desktop saying so.
    setRegistered(true);
    // Queued, so the action runs from the event loop after this slot returns, and is dropped if
    // the key is destroyed first. The press carries no time: it stays 0.
    QMetaObject::invokeMethod(this, [this] { action_(Press{}); }, Qt::QueuedConnection);
}

void PortalHotKey::fail()
{
    pending_.clear();
    settled_ = true;
    setRegistered(false);
}

void PortalHotKey::setRegistered(bool registered)
{
    if (registered_ == registered)
        return;
    // Stored before the callback runs, so that `isRegistered` already gives the new value inside
    // it.
    registered_ = registered;
    if (changed_)
        changed_();
}

GlobalHotKey::Maker PortalHotKey::maker(QKeyCombination keys, QString description)
{
    // Captures copies, so the maker can outlive its arguments and be called more than once.
    return [keys, description](Action action) -> std::unique_ptr<GlobalHotKey> {
        return std::make_unique<PortalHotKey>(keys, description, std::move(action));
    };
}

}  // namespace ostrel
