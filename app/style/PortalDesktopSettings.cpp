#include "app/style/PortalDesktopSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <utility>

namespace ostrel {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
// A missing portal answers at once; a hung one must not hold up the window for long.
constexpr int readTimeoutMilliseconds = 300;

QString cacheKey(const QString& settingsNamespace, const QString& key)
{
    return settingsNamespace + QLatin1Char('\n') + key;
}

// Read answers a variant that older portals wrap in a second variant.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

}  // namespace

PortalDesktopSettings::PortalDesktopSettings(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
    // Qt D-Bus finds the slot's argument types by name, and nothing registers this name
    // before the first variant arrives: without it the connection is refused in silence and
    // a change of the desktop's appearance never reaches the windows.
    qRegisterMetaType<QDBusVariant>();
    if (bus_.isConnected())
        connected_ = bus_.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                                  SLOT(settingChanged(QString,QString,QDBusVariant)));
}

std::optional<QVariant> PortalDesktopSettings::read(const QString& settingsNamespace, const QString& key) const
{
    const QString cached = cacheKey(settingsNamespace, key);
    if (const auto found = values_.constFind(cached); found != values_.constEnd())
        return *found;
    std::optional<QVariant> result;
    if (bus_.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
        call << settingsNamespace << key;
        const QDBusMessage reply = bus_.call(call, QDBus::Block, readTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            result = unwrapped(reply.arguments().constFirst());
    }
    values_.insert(cached, result);
    return result;
}

void PortalDesktopSettings::settingChanged(const QString& settingsNamespace, const QString& key,
                                           const QDBusVariant& value)
{
    values_.insert(cacheKey(settingsNamespace, key), unwrapped(value.variant()));
    emit changed(settingsNamespace, key);
}

}  // namespace ostrel
