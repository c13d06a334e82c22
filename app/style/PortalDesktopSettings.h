#pragma once

// DesktopSettings read from the desktop portal (org.freedesktop.portal.Settings) over the
// session bus, each key asked once and then kept current by the portal's change signal.

#include "app/style/DesktopSettings.h"

#include <QDBusVariant>
#include <QHash>
#include <QObject>

namespace ostrel {

class PortalDesktopSettings : public QObject, public DesktopSettings {
    Q_OBJECT
public:
    explicit PortalDesktopSettings(QObject* parent = nullptr);

    std::optional<QVariant> read(const QString& settingsNamespace, const QString& key) const override;

signals:
    void changed(const QString& settingsNamespace, const QString& key);

private slots:
    void settingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value);

private:
    mutable QHash<QString, std::optional<QVariant>> values_;
};

}  // namespace ostrel
