#pragma once

#include "TolmMac/Support/HttpTransport.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>

namespace tolm {

// The head of every request to the service. The bearer token goes only to a trusted origin (https, or http
// on a loopback host in development) and never follows a redirect; "Accept" and the client header ride along.
class ServiceRequest {
public:
    // The bearer token; with `forceRefresh` a freshly refreshed one. Its errors reach the caller unchanged.
    using TokenSource = std::function<QCoro::Task<QString>(bool forceRefresh)>;

    // https with a host, or http on a loopback host; never with a user name or password.
    static bool isTrustedOrigin(const QUrl& url);
    // "tolm-mac/" followed by the application's short version.
    static QByteArray clientHeader();
    // Asks for the token only once the address is trusted; an untrusted one fails with UserFacingError
    // "Invalid request." and nothing is asked or sent.
    static QCoro::Task<HttpRequest> authorized(QByteArray method, QUrl url, TokenSource token,
                                               bool forceRefresh);
};

} // namespace tolm
