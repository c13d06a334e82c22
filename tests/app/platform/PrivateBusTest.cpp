#include "app/support/PrivateBus.h"
#include "support/MissingTool.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The tests' bus starts nothing installed on the machine: on a GNOME desktop the real portal,
// the address book and the keyring are all there to be started, and a test that plays one
// of them, or needs one absent, would meet the real one instead.
TEST(PrivateBusTest, StartsNoServiceInstalledOnTheMachine)
{
    OSTREL_SKIP_WITHOUT(PrivateBus::available(), "dbus-daemon");
    PrivateBus bus{QStringLiteral("private-bus-client"), QStringLiteral("private-bus-desktop")};
    ASSERT_TRUE(bus.start()) << "the test's bus did not come up";

    const QDBusReply<QStringList> activatable = bus.client().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    ASSERT_TRUE(activatable.isValid()) << activatable.error().message().toStdString();
    EXPECT_EQ(activatable.value().join(QStringLiteral(", ")).toStdString(), "org.freedesktop.DBus");

    const QDBusReply<void> started = bus.client().interface()->startService(QStringLiteral("org.freedesktop.portal.Desktop"));
    EXPECT_EQ(started.error().type(), QDBusError::ServiceUnknown) << started.error().message().toStdString();
}

}  // namespace
}  // namespace ostrel::test
