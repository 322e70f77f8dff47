/*
 * Builds the common head of a request to the service, with the address judged first, the token
 * awaited next and the request filled in last. A scheme other than https passes only if
 * AppEnvironment::isLoopback accepts the address.
 */
#include "TolmMac/Backend/ServiceRequest.h"

#include "TolmMac/Support/AppEnvironment.h"
#include "TolmMac/Support/Bundle.h"
#include "TolmMac/Support/UserFacingError.h"

namespace tolm {

bool ServiceRequest::isTrustedOrigin(const QUrl& url) {
    if (!url.isValid() || !url.userInfo().isEmpty() || url.host().isEmpty()) {
        return false;
    }
    return url.scheme() == QLatin1String("https") || AppEnvironment::isLoopback(url);
}

QByteArray ServiceRequest::clientHeader() {
    return "tolm-mac/" + Bundle::shortVersion().toUtf8();
}

// The method and address are used after the wait for the token, so the coroutine takes them by
// value; references could dangle by then.
QCoro::Task<HttpRequest> ServiceRequest::authorized(QByteArray method, QUrl url, TokenSource token,
                                                    bool forceRefresh) {
    if (!isTrustedOrigin(url)) {
        throw UserFacingError(QStringLiteral("Invalid request."));
    }
    const QString accessToken = co_await token(forceRefresh);
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.redirects = HttpRequest::Redirects::none;
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader("Accept", "application/json");
    request.setHeader("X-Tolm-Client", clientHeader());
    co_return request;
}

} // namespace tolm
