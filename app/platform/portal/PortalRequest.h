#pragma once

// What every call to the desktop's portal that answers through a request object
// (org.freedesktop.portal.Request) needs: the path the answer comes on, known before the
// call so that it can be listened for first, and the answer's code and results.

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

class QDBusMessage;

namespace ostrel {

// The path of the request the portal makes for a call given `token` as its handle_token, under
// the caller's unique name on `bus`.
QString portalRequestPath(const QDBusConnection& bus, const QString& token);

// A Response signal's code (0: done; 1: the user cancelled; anything else: it failed) and
// results. A signal without its code reads as failed, one without results as having none.
struct PortalResponse {
    uint code = 2;
    QVariantMap results;
};
PortalResponse portalResponse(const QDBusMessage& response);

}  // namespace ostrel
