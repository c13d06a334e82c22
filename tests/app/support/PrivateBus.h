#pragma once

// A D-Bus daemon of a test's own with two connections to it: one the code under test uses,
// one where the test plays a desktop service, so that no real session is involved. The bus
// starts no service installed on the machine (a desktop portal would answer for the test's
// absent one): its configuration is the tests' session bus, which has no service folders.

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace ostrel::test {

class PrivateBus {
public:
    // Names the two connections; each fixture gives its own so that they never meet.
    PrivateBus(QString clientName, QString desktopName)
        : clientName_(std::move(clientName)), desktopName_(std::move(desktopName))
    {
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus() { stop(); }

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

    // Starts the daemon and connects both sides; false when either step fails.
    bool start()
    {
        daemon_.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                      {QStringLiteral("--config-file=" OSTREL_SOURCE_DIR "/tests/support/session-bus.conf"),
                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted())
            return false;
        while (!daemon_.canReadLine())
            if (!daemon_.waitForReadyRead(10'000))
                return false;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, clientName_));
        desktop_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, desktopName_));
        return client_->isConnected() && desktop_->isConnected();
    }

    void stop()
    {
        client_.reset();
        desktop_.reset();
        QDBusConnection::disconnectFromBus(clientName_);
        QDBusConnection::disconnectFromBus(desktopName_);
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }

    const QString& address() const { return address_; }
    QDBusConnection& client() { return *client_; }
    QDBusConnection& desktop() { return *desktop_; }

private:
    QString clientName_;
    QString desktopName_;
    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> client_;
    std::unique_ptr<QDBusConnection> desktop_;
};

}  // namespace ostrel::test
