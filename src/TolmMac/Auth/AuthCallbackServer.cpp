/*
 * Passes sign-in callback addresses between two instances of the application over a local socket,
 * one address to a line. The sender checks the address before writing it; the receiver parses the
 * line, checks it again and emits it only while a callback is expected.
 */
#include "TolmMac/Auth/AuthCallbackServer.h"

#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/PrivateLocalServer.h"
#include "TolmMac/Support/PrivateLocalSocket.h"

namespace tolm {

AuthCallbackServer::AuthCallbackServer(QString serverName, QObject* parent)
    : QObject(parent)
    , m_server(new PrivateLocalServer(std::move(serverName), maxCallbackBytes, this)) {
    connect(m_server, &PrivateLocalServer::lineReceived, this, &AuthCallbackServer::read);
}

AuthCallbackServer::~AuthCallbackServer() = default;

QString AuthCallbackServer::defaultServerName() {
    return PrivateLocalSocket::serverName(QStringLiteral("tolm-auth-callback"));
}

bool AuthCallbackServer::isCallback(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("tolm") &&
           url.host() == QLatin1String("auth-callback");
}

bool AuthCallbackServer::forward(const QUrl& callback, const QString& serverName, int timeoutMilliseconds) {
    return isCallback(callback) &&
           PrivateLocalServer::sendLine(serverName, callback.toEncoded(), timeoutMilliseconds);
}

bool AuthCallbackServer::listen() {
    return m_server->listen();
}

bool AuthCallbackServer::isListening() const {
    return m_server->isListening();
}

void AuthCallbackServer::expectCallback() {
    m_expecting = true;
}

void AuthCallbackServer::stopExpecting() {
    m_expecting = false;
}

void AuthCallbackServer::read(const QByteArray& line) {
    const QUrl callback = QUrl::fromEncoded(line.trimmed(), QUrl::StrictMode);
    // A line that is not a callback leaves the window open, so the real one can still arrive after
    // it.
    if (!isCallback(callback) || !m_expecting) {
        qCInfo(Log::auth(), "sign-in callback ignored");
        return;
    }
    // Closed before the signal, so a slot that calls expectCallback() again keeps its new window.
    m_expecting = false;
    Q_EMIT callbackReceived(callback);
}

} // namespace tolm
