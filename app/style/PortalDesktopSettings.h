#pragma once

// DesktopSettings read from the desktop portal (org.freedesktop.portal.Settings) over the
// session bus, each key asked once and then kept current by the portal's change signal.

#include "app/style/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QHash>
#include <QObject>

namespace ostrel {

class PortalDesktopSettings : public QObject, public DesktopSettings {
    Q_OBJECT
public:
    // Listens on `bus` (the session bus unless a test gives its own); `connected()` tells
    // whether the change signal reaches this object.
    explicit PortalDesktopSettings(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool connected() const { return connected_; }

    std::optional<QVariant> read(const QString& settingsNamespace, const QString& key) const override;

signals:
    void changed(const QString& settingsNamespace, const QString& key);

private slots:
    void settingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value);

private:
    QDBusConnection bus_;
    bool connected_ = false;
    mutable QHash<QString, std::optional<QVariant>> values_;
};

}  // namespace ostrel
