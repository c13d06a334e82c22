/*
 * Plays the desktop's side of the global shortcuts portal on a private bus and drives a
 * PortalHotKey against it. The key's calls arrive at the fake's handleMessage, which records them
 * and answers with a response, while presses and changed bindings travel the other way as signals
 * from the desktop connection. Nothing is checked straight after a send: the tests process events
 * until a condition holds, then look at the counters that the key's callbacks raise. The last two
 * tests need no bus and check the trigger text and the choice between X11 and Wayland.
 */
#include "app/platform/hotkey/HotKeySession.h"
#include "app/platform/hotkey/portal/PortalHotKey.h"

#include "app/support/AppTestSupport.h"
#include "app/support/EventsUntil.h"
#include "app/support/FakePortalRequests.h"
#include "app/support/PrivateBus.h"
#include "support/FakeEnvironment.h"
#include "support/MissingTool.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// One entry of the portal's a(sa{sv}) list. The order of the fields is the order on the wire, so
// both stream operators below have to keep to it.
struct BoundShortcut {
    QString id;
    QVariantMap options;
};

}  // namespace
}  // namespace ostrel::test

// Qt wants this at global scope, so the namespaces are closed before it and opened again after. It
// has to come before the type is put in a QVariant or registered with D-Bus.
Q_DECLARE_METATYPE(ostrel::test::BoundShortcut)

namespace ostrel::test {
namespace {

// Registering the type runs this on a default-made value to learn its D-Bus signature, so both
// members are written whatever they hold.
QDBusArgument& operator<<(QDBusArgument& argument, const BoundShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

// The argument works as a cursor: reading moves it on although it is const, so the members must be
// read in the order they were written.
const QDBusArgument& operator>>(const QDBusArgument& argument, BoundShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// The shortcuts portal as a desktop offers it: it answers each request through a Response
// signal on the request's own path, as xdg-desktop-portal does, and binds what it is asked
// for unless told to refuse (the user declining in the desktop's dialog).
class FakeShortcutsPortal final : public QDBusVirtualObject {
public:
    explicit FakeShortcutsPortal(PrivateBus& bus) : bus_(bus) {}

    // When false, every call but a session's Close gets an UnknownMethod error.
    bool offersShortcuts = true;
    // Read when the bind arrives. The session is still created; only the bind is answered with
    // code 1 and no shortcuts.
    bool refuses = false;
    // Path of the session created last. Tests send signals with it, or with a suffix added to play
    // a stranger's session.
    QString session;
    // What the last bind asked for, kept even when it is refused.
    QList<BoundShortcut> bound;
    QStringList closed;

    QString introspect(const QString&) const override { return {}; }

    // Returns true on every path because each one sends its own reply; on false Qt would answer
    // the caller with an error as well.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Close is addressed to the session's path, not the portal's, and is handled ahead of the
        // offersShortcuts check so that it is answered in every mode.
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session") &&
            message.member() == QLatin1String("Close")) {
            closed << message.path();
            connection.send(message.createReply());
            return true;
        }
        if (!offersShortcuts || message.interface() != shortcutsInterface) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No such interface")));
            return true;
        }
        // The options map comes last in both methods, whether it is the only argument, as in
        // CreateSession, or follows others, as in BindShortcuts.
        const QList<QVariant> arguments = message.arguments();
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.last());
        const QString request = answerWithRequest(message, connection, options);
        QVariantMap results;
        uint code = 0;
        if (message.member() == QLatin1String("CreateSession")) {
            // Named with the token the key sent, and remembered so that later binds can be
            // compared with it.
            session = fakePortalObject(message, QStringLiteral("session"),
                                       options.value(QStringLiteral("session_handle_token")).toString());
            results[QStringLiteral("session_handle")] = QVariant::fromValue(QDBusObjectPath(session));
        } else if (message.member() == QLatin1String("BindShortcuts")) {
            // A bind for another session fails the running test, but the fake still answers, so
            // the key is not left waiting.
            EXPECT_EQ(qdbus_cast<QDBusObjectPath>(arguments[0]).path(), session);
            bound = qdbus_cast<QList<BoundShortcut>>(arguments[1]);
            // A refusal is a response too: the key hears code 1 and can settle.
            code = refuses ? 1 : 0;
            if (!refuses)
                results[QStringLiteral("shortcuts")] = QVariant::fromValue(bound);
        }
        // Any other method of the interface also ends here, with code 0 and empty results.
        sendPortalResponse(bus_.desktop(), request, code, results);
        return true;
    }

    // The session and the id are parameters so that a test can also send presses that do not
    // belong to the key.
    void press(const QString& pressedSession, const QString& id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
        // The types make up the signal's signature, osta{sv}: the time has to be a qulonglong,
        // since a plain int would go out as a different type.
        signal << QVariant::fromValue(QDBusObjectPath(pressedSession)) << id << qulonglong(1234) << QVariantMap();
        bus_.desktop().send(signal);
    }

    // The user binds, rebinds or removes shortcuts in the desktop's own settings.
    void changeShortcuts(const QString& changedSession, const QList<BoundShortcut>& shortcuts)
    {
        // The list is the whole set now bound, not a difference: one entry binds that shortcut,
        // and an empty list takes everything away.
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"));
        signal << QVariant::fromValue(QDBusObjectPath(changedSession)) << QVariant::fromValue(shortcuts);
        bus_.desktop().send(signal);
    }

private:
    PrivateBus& bus_;
};

class PortalHotKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // Both the entry and the list of entries need registering; without that a QVariant holding
        // them cannot be sent, nor the bind's argument read.
        qDBusRegisterMetaType<BoundShortcut>();
        qDBusRegisterMetaType<QList<BoundShortcut>>();
        OSTREL_SKIP_WITHOUT(PrivateBus::available(), "dbus-daemon");
        ASSERT_TRUE(bus_.start()) << "the test's bus did not come up";
    }

    // Called by the tests themselves, so that one can also run with no portal on the bus. The
    // object goes up before the name, so whoever sees the service finds it ready to answer.
    // SubPath brings calls to the session paths below portalPath to the same fake.
    void offerPortal()
    {
        ASSERT_TRUE(bus_.desktop().registerVirtualObject(portalPath, &portal_, QDBusConnection::SubPath));
        ASSERT_TRUE(bus_.desktop().registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    // The callbacks capture the fixture, so a key must not outlive it; each test keeps its key in
    // a local variable. The change callback is set after construction, which is early enough
    // because the key settles only once events are processed.
    std::unique_ptr<PortalHotKey> makeKey()
    {
        auto key = std::make_unique<PortalHotKey>(QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_L),
                                                  QStringLiteral("Quick Copy"),
                                                  [this](const GlobalHotKey::Press&) { ++presses_; }, bus_.client());
        key->setOnChange([this] { ++changes_; });
        return key;
    }

    // Declared before portal_, which keeps a reference to it: members are made in this order and
    // destroyed in reverse.
    PrivateBus bus_{QStringLiteral("hotkey-client"), QStringLiteral("hotkey-portal")};
    FakeShortcutsPortal portal_{bus_};
    int presses_ = 0;
    int changes_ = 0;
};

TEST_F(PortalHotKeyTest, ThePortalBindsTheKeyAndItsPressesRunTheAction)
{
    offerPortal();
    const auto key = makeKey();
    EXPECT_FALSE(key->isRegistered()) << "registered only once the portal has answered";
    EXPECT_FALSE(key->settled());
    ASSERT_TRUE(processEventsUntil([&] { return key->settled(); })) << "the portal never answered";
    EXPECT_TRUE(key->isRegistered());
    // Going from unregistered to registered is reported once.
    EXPECT_EQ(changes_, 1);
    ASSERT_EQ(portal_.bound.size(), 1);
    EXPECT_EQ(portal_.bound[0].id, QStringLiteral("quick-copy"));
    EXPECT_EQ(portal_.bound[0].options.value(QStringLiteral("preferred_trigger")).toString(), QStringLiteral("LOGO+ALT+l"));
    EXPECT_EQ(portal_.bound[0].options.value(QStringLiteral("description")).toString(), QStringLiteral("Quick Copy"));

    // Another session's press, or another shortcut's, is not ours.
    portal_.press(portal_.session + QStringLiteral("_other"), QStringLiteral("quick-copy"));
    portal_.press(portal_.session, QStringLiteral("something-else"));
    // Signals from one connection arrive in the order sent, so once this press is counted the two
    // strangers have been delivered as well.
    portal_.press(portal_.session, QStringLiteral("quick-copy"));
    ASSERT_TRUE(processEventsUntil([&] { return presses_ > 0; })) << "the press never arrived";
    portal_.press(portal_.session, QStringLiteral("quick-copy"));
    ASSERT_TRUE(processEventsUntil([&] { return presses_ > 1; }));
    // Had either stranger been counted, the total would be 3 or 4.
    EXPECT_EQ(presses_, 2) << "each press of our key once, the others not at all";
}

TEST_F(PortalHotKeyTest, ASessionIsClosedWithTheKey)
{
    offerPortal();
    auto key = makeKey();
    ASSERT_TRUE(processEventsUntil([&] { return key->isRegistered(); }));
    const QString session = portal_.session;
    // Destroying the key is what must send Close, and events still have to run before the fake
    // receives it.
    key.reset();
    ASSERT_TRUE(processEventsUntil([&] { return !portal_.closed.isEmpty(); })) << "the session stayed open";
    // Comparing the whole list also rules out a second Close or one for another path.
    EXPECT_EQ(portal_.closed, QStringList{session});
}

// No portal, a portal without global shortcuts, or a user who declines: not registered, and
// nothing breaks.
TEST_F(PortalHotKeyTest, WithoutTheDesktopsConsentTheKeyStaysUnregistered)
{
    enum class Desktop { noPortal, noShortcuts, declines };
    for (const Desktop desktop : {Desktop::noPortal, Desktop::noShortcuts, Desktop::declines}) {
        SCOPED_TRACE(static_cast<int>(desktop));
        portal_.offersShortcuts = desktop != Desktop::noShortcuts;
        portal_.refuses = desktop == Desktop::declines;
        if (desktop == Desktop::noShortcuts)
            offerPortal();
        const auto key = makeKey();
        // Waits for settled, not isRegistered, because a key that cannot be bound must still come
        // to an end of its asking.
        ASSERT_TRUE(processEventsUntil([&] { return key->settled(); })) << "the desktop's answer never came";
        EXPECT_FALSE(key->isRegistered());
        // The count is not reset between rounds, so zero means that no key made so far has
        // reported a change.
        EXPECT_EQ(changes_, 0);
        if (desktop == Desktop::noShortcuts) {
            bus_.desktop().unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
            bus_.desktop().unregisterObject(portalPath);
        }
    }
}

// A key declined in the desktop's dialog and bound later in its settings works from then on,
// and one the user takes away again stops; another session's change is not ours.
TEST_F(PortalHotKeyTest, AKeyBoundLaterInTheDesktopsSettingsWorksFromThenOn)
{
    // Set before the key is made, since the fake reads it when the bind arrives. The session
    // exists despite the refusal, so the later signals have one to name.
    portal_.refuses = true;
    offerPortal();
    const auto key = makeKey();
    ASSERT_TRUE(processEventsUntil([&] { return key->settled(); })) << "the portal never answered";
    ASSERT_FALSE(key->isRegistered());
    const BoundShortcut ours{QStringLiteral("quick-copy"), {{QStringLiteral("trigger_description"), QStringLiteral("Super+Alt+L")}}};

    portal_.changeShortcuts(portal_.session + QStringLiteral("_other"), {ours});
    portal_.changeShortcuts(portal_.session, {ours});
    ASSERT_TRUE(processEventsUntil([&] { return key->isRegistered(); })) << "the binding was never heard of";
    // The decline added nothing, as the key was unregistered before and after it; this binding is
    // the first change.
    EXPECT_EQ(changes_, 1) << "only our session's change counts";
    portal_.press(portal_.session, QStringLiteral("quick-copy"));
    ASSERT_TRUE(processEventsUntil([&] { return presses_ > 0; })) << "the press of the newly bound key was ignored";

    // An empty set for our session means that our shortcut is gone, which is the second change.
    portal_.changeShortcuts(portal_.session, {});
    ASSERT_TRUE(processEventsUntil([&] { return !key->isRegistered(); })) << "the key stayed registered once removed";
    EXPECT_EQ(changes_, 2);
}

// A desktop that hands out a press of our shortcut has bound it, whether or not it said so.
TEST_F(PortalHotKeyTest, APressOfOurShortcutAfterADeclineIsLive)
{
    portal_.refuses = true;
    offerPortal();
    const auto key = makeKey();
    ASSERT_TRUE(processEventsUntil([&] { return key->settled(); })) << "the portal never answered";
    ASSERT_FALSE(key->isRegistered());
    // No ShortcutsChanged is sent first: the press alone must both run the action and turn the key
    // to registered.
    portal_.press(portal_.session, QStringLiteral("quick-copy"));
    ASSERT_TRUE(processEventsUntil([&] { return presses_ > 0; })) << "the press was ignored";
    EXPECT_TRUE(key->isRegistered());
    EXPECT_EQ(changes_, 1);
}

TEST(PortalHotKeyTrigger, IsWrittenAsFreedesktopTriggersAre)
{
    EXPECT_EQ(PortalHotKey::trigger(QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_L)),
              QStringLiteral("LOGO+ALT+l"));
    EXPECT_EQ(PortalHotKey::trigger(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_7)),
              QStringLiteral("CTRL+SHIFT+7"));
    // F1 gives an empty string, not a partial trigger such as ALT alone.
    EXPECT_EQ(PortalHotKey::trigger(QKeyCombination(Qt::AltModifier, Qt::Key_F1)), QString());
}

// The session decides, not the toolkit's platform: under XWayland Qt runs on xcb, yet the
// session is a Wayland one, where an X11 grab sees the key only over X11 windows.
TEST(HotKeySessionTest, IsJudgedByTheSessionsOwnVariables)
{
    struct Case {
        std::map<std::string, std::string, std::less<>> variables;
        HotKeySession expected;
    };
    // The cases follow one rule: a session type of x11 or wayland decides by itself. With another
    // type, such as tty, or none, a WAYLAND_DISPLAY that is not empty means Wayland, and
    // everything else is X11, even when nothing is set at all.
    const std::vector<Case> cases{
        {{}, HotKeySession::x11},
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, HotKeySession::x11},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}},
         HotKeySession::wayland},
        {{{"XDG_SESSION_TYPE", "wayland"}}, HotKeySession::wayland},
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}}, HotKeySession::wayland},
        {{{"XDG_SESSION_TYPE", "tty"}, {"WAYLAND_DISPLAY", "wayland-1"}}, HotKeySession::wayland},
        {{{"XDG_SESSION_TYPE", "tty"}, {"DISPLAY", ":0"}}, HotKeySession::x11},
        {{{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}}, HotKeySession::x11},
        // A Wayland compositor nested in an X11 session is an X11 session.
        {{{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", "wayland-1"}}, HotKeySession::x11},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so no variable carries over from the one before.
        FakeEnvironment environment;
        environment.variables = c.variables;
        // Lists the case's variables in the failure message, as the cases have no names.
        std::string shown;
        for (const auto& [name, value] : c.variables)
            shown += name + "=" + value + " ";
        EXPECT_EQ(hotKeySession(environment), c.expected) << shown;
    }
}

}  // namespace
}  // namespace ostrel::test
