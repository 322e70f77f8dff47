#pragma once

#include "TolmMac/Support/HttpTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

namespace tolm {

// The one way to send an authorised request to the service's "v1/" endpoints. The bearer token goes only to
// a trusted origin (https, or http on a loopback host in development) and never follows a redirect;
// "Accept" and the client header ride along. A 401 is answered by sending once more with a freshly
// refreshed token. A request that gets no HTTP reply fails with `BackendError` (status 0, code "network")
// worded for the client's user, or with `Cancelled` when the caller cancelled it. A request still on its way
// when the client goes away ends as `Cancelled` without touching the client.
class ServiceClient {
public:
    // The bearer token; with `forceRefresh` a freshly refreshed one. Its errors reach the caller unchanged.
    using TokenSource = std::function<QCoro::Task<QString>(bool forceRefresh)>;
    using Query = QList<std::pair<QString, QString>>;

    // The sentences of a request that got no reply.
    struct Wording {
        QString unreachable = QStringLiteral("Could not reach Tolm. Check your connection.");
        QString timedOut = unreachable;
    };

    ServiceClient(HttpTransport& transport, QUrl baseURL, TokenSource token);
    ServiceClient(HttpTransport& transport, QUrl baseURL, TokenSource token, Wording wording);

    const QUrl& baseURL() const { return m_baseURL; }
    // "v1/" + `path` under the base, with the query items percent-encoded ("+" included), in order.
    QUrl url(const QString& path, const Query& query = {}) const;

    // The whole reply of any status but a first 401. `request` has its method, address, body and limits;
    // its token is added here.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    // The same with the body read as it arrives. Cancelling stops the transfer and throws `Cancelled`.
    QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request, std::stop_token cancellation);
    // Turns a failure of a stream `open` gave into the client's failure.
    [[noreturn]] void fail(const HttpTransportError& error, const std::stop_token& cancellation) const;

    // https with a host, or http on a loopback host; never with a user name or password.
    static bool isTrustedOrigin(const QUrl& url);
    // "tolm-mac/" followed by the application's short version.
    static QByteArray clientHeader();

private:
    // Asks for the token only once the address is trusted; an untrusted one fails with UserFacingError
    // "Invalid request." and nothing is asked or sent.
    QCoro::Task<HttpRequest> authorized(HttpRequest request, bool forceRefresh);

    // Checked after every wait: the transport may finish a request after the client is gone.
    static void throwIfGone(const std::weak_ptr<const int>& alive);

    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
    HttpTransport& m_transport;
    QUrl m_baseURL;
    TokenSource m_token;
    Wording m_wording;
};

} // namespace tolm
