#pragma once

// The desktop's side of a portal request for the tests' fake portals: the objects it names
// for a call, as xdg-desktop-portal names them, its answer with the request's path, and the
// request's Response signal.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLatin1Char>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace ostrel::test {

// "/org/freedesktop/portal/desktop/<kind>/<caller>/<token>": the caller's unique name ":1.42"
// as "1_42".
inline QString fakePortalObject(const QDBusMessage& call, const QString& kind, const QString& token)
{
    QString caller = call.service().mid(1);
    caller.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/%1/%2/%3").arg(kind, caller, token);
}

// Answers `call` with the path of its request, named by the handle_token of its `options`,
// and returns that path.
inline QString answerWithRequest(const QDBusMessage& call, const QDBusConnection& connection,
                                 const QVariantMap& options)
{
    const QString request =
        fakePortalObject(call, QStringLiteral("request"), options.value(QStringLiteral("handle_token")).toString());
    connection.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    return request;
}

// The request's Response signal, sent from the desktop's side of the bus.
inline void sendPortalResponse(QDBusConnection& desktop, const QString& request, uint code, const QVariantMap& results)
{
    QDBusMessage response =
        QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    response << code << results;
    desktop.send(response);
}

}  // namespace ostrel::test
