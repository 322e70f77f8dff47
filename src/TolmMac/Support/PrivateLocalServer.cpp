/*
 * Takes single lines from other processes of the same user over a local socket. `listen` claims
 * the name after a probe found no server of this user there; `accept` then checks each peer's user
 * id, and `read` waits for a full line, closes the connection and emits it. `sendLine` is the
 * blocking client side and needs no server object.
 */
#include "TolmMac/Support/PrivateLocalServer.h"

#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/PrivateLocalSocket.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace tolm {

namespace {

// The longest that `listen` blocks while it waits for an answer.
constexpr int probeMilliseconds = 500;

} // namespace

PrivateLocalServer::PrivateLocalServer(QString serverName, qsizetype maxLineBytes, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_maxLineBytes(maxLineBytes)
    , m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &PrivateLocalServer::accept);
}

PrivateLocalServer::~PrivateLocalServer() = default;

bool PrivateLocalServer::listen() {
    if (m_server->isListening()) {
        return true;
    }
    // Listening with access options replaces a socket file in place, so ask first whether one answers.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    const bool answered = probe.waitForConnected(probeMilliseconds) &&
                          PrivateLocalSocket::peerIsThisUser(probe.socketDescriptor());
    probe.abort();
    if (answered) {
        return false;
    }
    // A leftover socket file would make listening fail. Removing it before the probe would take
    // the name from a running server.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

bool PrivateLocalServer::isListening() const {
    return m_server->isListening();
}

bool PrivateLocalServer::sendLine(const QString& serverName, const QByteArray& line,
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
    // The line must hold no line feed of its own, since the receiver takes the first line and
    // closes.
    socket.write(line + '\n');
    const bool written = socket.waitForBytesWritten(timeoutMilliseconds);
    socket.disconnectFromServer();
    return written;
}

void PrivateLocalServer::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!PrivateLocalSocket::peerIsThisUser(socket->socketDescriptor())) {
            qCInfo(Log::app(), "local connection from another user ignored");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Bytes may have arrived before `readyRead` was connected, and no further signal need
        // follow for them.
        read(socket);
    }
}

void PrivateLocalServer::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // Without this bound, a sender that never ends its line could make the buffer grow on.
        if (socket->bytesAvailable() > m_maxLineBytes) {
            socket->abort();
        }
        return;
    }
    // One byte more than the limit leaves room for the line feed: with a limit of 4, "abcd\n" is
    // read whole, while "abcde\n" comes back as "abcde" and is rejected below.
    QByteArray line = socket->readLine(m_maxLineBytes + 1);
    socket->disconnectFromServer();
    // Without its line feed, the line was longer than allowed and is cut.
    if (!line.endsWith('\n')) {
        qCInfo(Log::app(), "overlong local message ignored");
        return;
    }
    line.chop(1);
    Q_EMIT lineReceived(line);
}

} // namespace tolm
