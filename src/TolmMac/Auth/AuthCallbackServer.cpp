#include "TolmMac/Auth/AuthCallbackServer.h"

#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/PrivateLocalSocket.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace tolm {

using PrivateLocalSocket::peerIsThisUser;

AuthCallbackServer::AuthCallbackServer(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &AuthCallbackServer::accept);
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
    if (!isCallback(callback)) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMilliseconds)) {
        return false;
    }
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(callback.toEncoded() + '\n');
    const bool written = socket.waitForBytesWritten(timeoutMilliseconds);
    socket.disconnectFromServer();
    return written;
}

bool AuthCallbackServer::listen() {
    if (m_server->isListening()) {
        return true;
    }
    if (m_server->listen(m_serverName)) {
        return true;
    }
    // A socket file left by an application that did not end cleanly.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(200)) {
        return false;
    }
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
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

void AuthCallbackServer::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            qCInfo(Log::auth(), "sign-in callback from another user ignored");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void AuthCallbackServer::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxCallbackBytes) {
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(maxCallbackBytes + 1).trimmed();
    socket->disconnectFromServer();
    const QUrl callback = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (!isCallback(callback) || !m_expecting) {
        qCInfo(Log::auth(), "sign-in callback ignored");
        return;
    }
    m_expecting = false;
    Q_EMIT callbackReceived(callback);
}

} // namespace tolm
