/*
 * Addresses requests under "v1/", adds the access token and sends them through the transport,
 * either for a whole response (`send`) or for a stream (`open`). Both make at most two passes: the
 * first with the token as it is, the second with a forced refresh after a 401. The client can be
 * destroyed while a pass is suspended, so each resumption checks `alive` before touching a member.
 */
#include "TolmMac/Backend/ServiceClient.h"

#include "TolmCore/Error.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/AppEnvironment.h"
#include "TolmMac/Support/Bundle.h"
#include "TolmMac/Support/UserFacingError.h"

namespace tolm {

namespace {

void throwIfCancelled(const std::stop_token& cancellation) {
    if (cancellation.stop_requested()) {
        throw Cancelled();
    }
}

} // namespace

ServiceClient::ServiceClient(HttpTransport& transport, QUrl baseURL, TokenSource token)
    : ServiceClient(transport, std::move(baseURL), std::move(token), Wording()) {}

ServiceClient::ServiceClient(HttpTransport& transport, QUrl baseURL, TokenSource token, Wording wording)
    : m_transport(transport)
    , m_baseURL(std::move(baseURL))
    , m_token(std::move(token))
    , m_wording(std::move(wording)) {}

// A base path of "/api" and the path "profile" give "/api/v1/profile", with or without a slash
// after "api". A query or fragment in the base address is dropped.
QUrl ServiceClient::url(const QString& path, const Query& query) const {
    QUrl url = m_baseURL;
    QString basePath = url.path();
    if (!basePath.endsWith(u'/')) {
        basePath += u'/';
    }
    url.setPath(basePath + QStringLiteral("v1/") + path);
    if (query.isEmpty()) {
        url.setQuery(QString());
    } else {
        QByteArray text;
        for (const auto& [name, value] : query) {
            if (!text.isEmpty()) {
                text += '&';
            }
            // Each name and value is encoded on its own, so "a&b" becomes "a%26b" and cannot start
            // another parameter. Strict mode then takes the text as already encoded.
            text += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    }
    url.setFragment(QString());
    return url;
}

bool ServiceClient::isTrustedOrigin(const QUrl& url) {
    if (!url.isValid() || !url.userInfo().isEmpty() || url.host().isEmpty()) {
        return false;
    }
    return url.scheme() == QLatin1String("https") || AppEnvironment::isLoopback(url);
}

QByteArray ServiceClient::clientHeader() {
    return "tolm-mac/" + Bundle::shortVersion().toUtf8();
}

QCoro::Task<HttpRequest> ServiceClient::authorized(HttpRequest request, bool forceRefresh) {
    // Checked before the token is asked for, so a refused address causes no token request or
    // refresh.
    if (!isTrustedOrigin(request.url)) {
        throw UserFacingError(QStringLiteral("Invalid request."));
    }
    const QString accessToken = co_await m_token(forceRefresh);
    // Following a redirect could carry the bearer token to another address.
    request.redirects = HttpRequest::Redirects::none;
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    if (!httpHeader(request.headers, "Accept")) {
        request.setHeader("Accept", "application/json");
    }
    request.setHeader("X-Tolm-Client", clientHeader());
    co_return request;
}

// Always throws, so callers need no return after it. `Cancelled` needs both the transport's
// cancelled kind and a requested stop; without the stop, the same error becomes a network failure
// with status 0.
void ServiceClient::fail(const HttpTransportError& error, const std::stop_token& cancellation) const {
    if (error.kind() == HttpTransportError::Kind::cancelled && cancellation.stop_requested()) {
        throw Cancelled();
    }
    throw BackendError(0, QStringLiteral("network"),
                       error.kind() == HttpTransportError::Kind::timedOut ? m_wording.timedOut
                                                                          : m_wording.unreachable);
}

// Static and given the weak pointer, so it can run when the client itself no longer exists.
void ServiceClient::throwIfGone(const std::weak_ptr<const int>& alive) {
    if (alive.expired()) {
        throw Cancelled();
    }
}

QCoro::Task<HttpResponse> ServiceClient::send(HttpRequest request) {
    // Taken before the first suspension and kept in the coroutine's frame, where it outlives the
    // client.
    const std::weak_ptr<const int> alive = m_alive;
    for (const bool forceRefresh : {false, true}) {
        // Passes a copy, so the second pass starts from the caller's request without the first
        // token.
        HttpRequest authorised = co_await authorized(request, forceRefresh);
        throwIfGone(alive);
        HttpResponse response;
        try {
            response = co_await m_transport.send(std::move(authorised));
        } catch (const HttpTransportError& error) {
            // Comes before `fail`, which reads `m_wording` from the client.
            throwIfGone(alive);
            // The empty token never reports a stop, so a transport failure here becomes a
            // `BackendError`.
            fail(error, {});
        }
        throwIfGone(alive);
        // A second 401 is returned as an ordinary response for the caller to judge, so the second
        // pass always leaves the loop.
        if (response.status != 401 || forceRefresh) {
            co_return response;
        }
    }
    Q_UNREACHABLE();
}

QCoro::Task<std::unique_ptr<HttpStream>> ServiceClient::open(HttpRequest request,
                                                             std::stop_token cancellation) {
    const std::weak_ptr<const int> alive = m_alive;
    for (const bool forceRefresh : {false, true}) {
        HttpRequest authorised = co_await authorized(request, forceRefresh);
        throwIfGone(alive);
        // The stop may have come while the token was fetched; checking here avoids opening a
        // stream for nothing.
        throwIfCancelled(cancellation);
        std::unique_ptr<HttpStream> reply;
        try {
            reply = co_await m_transport.open(std::move(authorised), cancellation);
        } catch (const HttpTransportError& error) {
            throwIfGone(alive);
            fail(error, cancellation);
        }
        throwIfGone(alive);
        // A stop can also arrive just as the stream opens, so the stream is cancelled before the
        // exception leaves.
        if (cancellation.stop_requested()) {
            reply->cancel();
            throw Cancelled();
        }
        if (reply->status() != 401 || forceRefresh) {
            co_return reply;
        }
        // Ends the rejected stream before the retry opens a new one.
        reply->cancel();
    }
    Q_UNREACHABLE();
}

} // namespace tolm
