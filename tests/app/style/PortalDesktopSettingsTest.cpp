#include "app/style/PortalDesktopSettings.h"

#include "app/support/AppTestSupport.h"
#include "app/support/PrivateBus.h"
#include "support/MissingTool.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// A bus daemon of the test's own, so that neither the desktop's session nor its portal is
// involved; the test plays the portal on a second connection.
class PrivateBus : public testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApplication();
        OSTREL_SKIP_WITHOUT(test::PrivateBus::available(), "dbus-daemon");
        ASSERT_TRUE(bus_.start()) << "the test's bus did not come up";
        ASSERT_TRUE(bus_.desktop().registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void announce(const QString& settingsNamespace, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << settingsNamespace << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(bus_.desktop().send(signal));
    }

    test::PrivateBus bus_{QStringLiteral("client"), QStringLiteral("portal")};
};

TEST_F(PrivateBus, TheDesktopsAppearanceChangeReachesTheApplication)
{
    PortalDesktopSettings settings(bus_.client());
    ASSERT_TRUE(settings.connected()) << "the change signal was refused";
    QSignalSpy changed(&settings, &PortalDesktopSettings::changed);

    announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(uint(1)));
    ASSERT_TRUE(changed.count() > 0 || changed.wait(10'000)) << "no change arrived";

    EXPECT_EQ(changed.first().at(0).toString(), QStringLiteral("org.freedesktop.appearance"));
    EXPECT_EQ(changed.first().at(1).toString(), QStringLiteral("color-scheme"));
    // The changed value is what a read answers from then on, without asking the portal.
    const std::optional<QVariant> value =
        settings.read(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->toUInt(), 1u);
}

}  // namespace
