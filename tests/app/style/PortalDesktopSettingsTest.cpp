#include "app/style/PortalDesktopSettings.h"

#include "app/support/AppTestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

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
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        daemon_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon_.waitForStarted());
        while (!daemon_.canReadLine())
            ASSERT_TRUE(daemon_.waitForReadyRead(10'000)) << "dbus-daemon printed no address";
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("client")));
        portal_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("portal")));
        ASSERT_TRUE(client_->isConnected() && portal_->isConnected());
        ASSERT_TRUE(portal_->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void TearDown() override
    {
        client_.reset();
        portal_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        daemon_.kill();
        daemon_.waitForFinished();
    }

    void announce(const QString& settingsNamespace, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << settingsNamespace << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(portal_->send(signal));
    }

    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> client_;
    std::unique_ptr<QDBusConnection> portal_;
};

TEST_F(PrivateBus, TheDesktopsAppearanceChangeReachesTheApplication)
{
    PortalDesktopSettings settings(*client_);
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
