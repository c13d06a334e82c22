/*
 * Works out the object path a portal request will answer on, and unpacks the answer's code and
 * results.
 */
#include "app/platform/portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QLatin1Char>
#include <QList>
#include <QVariant>

namespace ostrel {

QString portalRequestPath(const QDBusConnection& bus, const QString& token)
{
    // The portal's request objects live under the caller's unique name, ":1.42" as "1_42".
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

PortalResponse portalResponse(const QDBusMessage& response)
{
    const QList<QVariant> arguments = response.arguments();
    PortalResponse read;
    // With no arguments the code stays at its default of 2, which reads as failed.
    if (!arguments.isEmpty())
        read.code = arguments[0].toUInt();
    if (arguments.size() > 1) {
        // A map received over the bus arrives as a QDBusArgument still to be unpacked; one put in
        // a message as a plain QVariantMap converts directly.
        if (arguments[1].canConvert<QDBusArgument>())
            arguments[1].value<QDBusArgument>() >> read.results;
        else
            read.results = arguments[1].toMap();
    }
    return read;
}

}  // namespace ostrel
