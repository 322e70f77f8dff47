#include "TolmMac/UI/Shell/SingleInstance.h"

#include "TolmMac/Auth/AuthCallbackServer.h"
#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/PrivateLocalSocket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>

namespace tolm {

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    return PrivateLocalSocket::serverName(QStringLiteral("tolm-mac-instance"));
}

bool SingleInstance::listen() {
    if (m_server->isListening()) {
        return true;
    }
    // Listening with access options replaces a socket file in place, so ask first whether one answers.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500) && PrivateLocalSocket::peerIsThisUser(probe.socketDescriptor())) {
        probe.abort();
        return false;
    }
    probe.abort();
    // A socket file left by an application that did not end cleanly.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

bool SingleInstance::handOver(const QStringList& arguments, const QString& serverName,
                              int timeoutMilliseconds) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMilliseconds)) {
        return false;
    }
    if (!PrivateLocalSocket::peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    const QByteArray message =
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    if (message.size() > maxMessageBytes) {
        return false;
    }
    socket.write(message);
    const bool written = socket.waitForBytesWritten(timeoutMilliseconds);
    socket.disconnectFromServer();
    return written;
}

bool SingleInstance::handOverLaunch(const QStringList& arguments, const QString& serverName,
                                    const QString& callbackServerName) {
    for (const QString& argument : arguments) {
        const QUrl url(argument);
        if (AuthCallbackServer::isCallback(url)) {
            AuthCallbackServer::forward(url, callbackServerName);
        }
    }
    return handOver(arguments, serverName);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!PrivateLocalSocket::peerIsThisUser(socket->socketDescriptor())) {
            qCInfo(Log::app(), "launch from another user ignored");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessageBytes) {
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(maxMessageBytes + 1);
    socket->disconnectFromServer();
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isArray()) {
        qCInfo(Log::app(), "launch message ignored");
        return;
    }
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (value.isString()) {
            arguments.append(value.toString());
        }
    }
    Q_EMIT activated(arguments);
}

} // namespace tolm
