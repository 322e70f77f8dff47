/*
 * Records the requested address, then either ends with the outcome chosen through `setBehaviour`
 * or sends one request through the transport and judges the redirect that comes back. An
 * `HttpTransportError` turns into a `failed` outcome instead of reaching the caller. The transport
 * is held by reference, so it must outlive the session.
 */
#include "testsupport/Auth/FakeWebAuthSession.h"

namespace tolm {

FakeWebAuthSession::FakeWebAuthSession(HttpTransport& transport)
    : m_transport(transport) {}

QCoro::Task<WebAuthOutcome> FakeWebAuthSession::run(QUrl url, QString callbackScheme) {
    m_opened.append(url);
    switch (m_behaviour) {
    case Behaviour::cancel:
        co_return WebAuthOutcome{WebAuthOutcome::Kind::cancelled, QUrl()};
    case Behaviour::fail:
        co_return WebAuthOutcome{WebAuthOutcome::Kind::failed, QUrl()};
    case Behaviour::returnURL:
        co_return WebAuthOutcome{WebAuthOutcome::Kind::callback, QUrl(m_url)};
    case Behaviour::followRedirect:
        break;
    }
    HttpRequest request;
    request.url = url;
    // The answer needed is the redirect itself, whose Location is read below; following it would
    // lose that header.
    request.redirects = HttpRequest::Redirects::none;
    HttpResponse response;
    try {
        response = co_await m_transport.send(request);
    } catch (const HttpTransportError&) {
        co_return WebAuthOutcome{WebAuthOutcome::Kind::failed, QUrl()};
    }
    // Without a Location header this is an empty URL with an empty scheme, which fails the
    // comparison below for any non-empty callback scheme.
    const QUrl location = QUrl::fromEncoded(response.header("Location").value_or(QByteArray()));
    if (response.status < 300 || response.status > 399 || location.scheme() != callbackScheme) {
        co_return WebAuthOutcome{WebAuthOutcome::Kind::failed, QUrl()};
    }
    co_return WebAuthOutcome{WebAuthOutcome::Kind::callback, location};
}

} // namespace tolm
