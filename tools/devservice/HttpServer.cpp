/*
 * Accepts connections, reads one request at a time from each and passes it through the interceptor
 * and the routes to a handler, which answers through a ServerReply. The server owns its
 * connections through m_connections, while replies and socket callbacks hold weak pointers, so
 * both turn harmless once a connection is forgotten. Each request gets a serial number that its
 * reply carries; a call with an old serial, or one made after the answer, has no effect. The next
 * request is not read until the current one is answered, which keeps answers in request order.
 */
#include "devservice/HttpServer.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace tolm::devservice {

namespace {

// A code without a case still gets a valid status line: the 405 from serve() goes out as "405
// Status". Clients act on the number, not on the phrase.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// One client connection: reads requests one after another and writes their answers in order.
class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
    ServerConnection(HttpServer& server, QTcpSocket* socket)
        : m_server(server)
        , m_socket(socket) {}

    void start() {
        // The callbacks live as long as the socket, so they hold a weak pointer; the locked copy
        // keeps the connection alive even if the call makes the server forget it.
        std::weak_ptr<ServerConnection> weak = weak_from_this();
        QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [weak] {
            if (auto self = weak.lock()) {
                self->readRequests();
            }
        });
        QObject::connect(m_socket, &QTcpSocket::disconnected, m_socket, [weak] {
            if (auto self = weak.lock()) {
                self->close();
            }
        });
        // Bytes may have arrived before readyRead was connected, and no signal would announce them
        // again.
        readRequests();
    }

    // True from deliver() until the answer is complete or the socket is gone. A reply kept from
    // request 3 fails here once request 4 has been delivered, so it cannot write into the other's
    // answer.
    bool pending(quint64 serial) const {
        return m_socket && m_answering && serial == m_serial && !m_answered;
    }

    void answer(quint64 serial, int status, const Headers& headers, const QByteArray& body) {
        if (!pending(serial)) {
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        for (const auto& [name, value] : headers) {
            head += name + ": " + value + "\r\n";
        }
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += m_closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        m_socket->write(head + body);
        finishAnswer();
    }

    void beginStream(quint64 serial, int status, const Headers& headers) {
        if (!pending(serial) || m_streaming) {
            return;
        }
        m_streaming = true;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        for (const auto& [name, value] : headers) {
            head += name + ": " + value + "\r\n";
        }
        head += "Transfer-Encoding: chunked\r\nCache-Control: no-store\r\n";
        head += m_closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        // The head is flushed at once, so the client sees the stream open before the first piece
        // exists.
        m_socket->write(head);
        m_socket->flush();
    }

    bool writeChunk(quint64 serial, const QByteArray& chunk) {
        if (!pending(serial) || !m_streaming) {
            return false;
        }
        // A chunk of size zero would end the body, so an empty piece is skipped, yet the result
        // stays true because the stream is still open. Sizes are hexadecimal: 26 bytes are
        // announced as "1a".
        if (!chunk.isEmpty()) {
            m_socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            m_socket->flush();
        }
        return true;
    }

    void endStream(quint64 serial) {
        if (!pending(serial) || !m_streaming) {
            return;
        }
        // The zero-size chunk and the blank line after it mark the end of the body; until they are
        // sent the client keeps waiting for more.
        m_socket->write("0\r\n\r\n");
        m_streaming = false;
        finishAnswer();
    }

    void drop(quint64 serial) {
        if (!pending(serial)) {
            return;
        }
        // Marked before abort(), which can emit disconnected at once and run close() from there.
        // The call to close() below then finds no socket and nothing left to forget.
        m_answered = true;
        m_socket->abort();
        close();
    }

    void cutOff(quint64 serial) {
        if (!pending(serial)) {
            return;
        }
        m_answered = true;
        // Closed once what was written has gone out; deleting it earlier would reset the connection.
        QTcpSocket* socket = std::exchange(m_socket, nullptr);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        // This may release the server's last reference; the caller's shared pointer keeps the
        // object alive until the method returns.
        m_server.forget(this);
    }

    // The head announces the whole body, of which only `sent` bytes go out before the cut.
    void answerCutOff(quint64 serial, int status, const Headers& headers, const QByteArray& body,
                      qsizetype sent) {
        if (!pending(serial)) {
            return;
        }
        // The head promises keep-alive and the full length, so the client can tell that the answer
        // was cut. For a 10-byte body with `sent` 4 it reads 10 and receives 4; a larger `sent` is
        // limited to the body's size.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        for (const auto& [name, value] : headers) {
            head += name + ": " + value + "\r\n";
        }
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
        m_socket->write(head + body.first(std::min(sent, body.size())));
        m_socket->flush();
        cutOff(serial);
    }

    // Works only while the handler of an upgrade request is still running, since readOne() clears
    // m_upgrade right after; a reply kept for later gets null.
    QTcpSocket* takeSocket(quint64 serial) {
        if (!pending(serial) || !m_upgrade) {
            return nullptr;
        }
        m_answered = true;
        QTcpSocket* socket = m_socket;
        // Removes the callbacks set in start(), so bytes for the new owner no longer trigger
        // readRequests(). Clearing the parent then passes ownership to the caller, as the
        // listening server would otherwise delete the socket with itself.
        QObject::disconnect(socket, nullptr, socket, nullptr);
        socket->setParent(nullptr);
        // The null pointer also tells readOne(), still on the stack, that the socket was taken.
        m_socket = nullptr;
        m_server.forget(this);
        return socket;
    }

private:
    void finishAnswer() {
        m_answered = true;
        m_answering = false;
        if (m_closeAfter) {
            // Bytes already written still go out before the socket closes, and its state is no
            // longer connected, so readRequests() takes no further request from it.
            m_socket->disconnectFromHost();
            return;
        }
        // The next request may already wait in the socket.
        std::weak_ptr<ServerConnection> weak = weak_from_this();
        // Queued so that a handler answering at once returns before the next request is read.
        // After a late answer this call is what resumes reading, because bytes already buffered
        // raise no new readyRead.
        QMetaObject::invokeMethod(
            m_socket,
            [weak] {
                if (auto self = weak.lock()) {
                    self->readRequests();
                }
            },
            Qt::QueuedConnection);
    }

    // No handler has seen this request, so a new serial is opened here just to let answer() pass
    // its check. The connection closes afterwards, because after a bad head nobody knows where the
    // next request begins.
    void fail(int status) {
        m_answering = true;
        m_answered = false;
        m_closeAfter = true;
        ++m_serial;
        answer(m_serial, status, {{"Content-Type", "application/json"}},
               QByteArray(R"({"message":")") + reasonPhrase(status) + "\"}");
    }

    void readRequests() {
        // A request that follows early stays in the socket while m_answering is set. If the
        // handler answered at once the flag is clear again, and the loop goes on with the next
        // one.
        while (m_socket && !m_answering && m_socket->state() == QAbstractSocket::ConnectedState) {
            if (!readOne()) {
                return;
            }
        }
    }

    // Reads one request when it has arrived whole; false while more bytes are needed.
    bool readOne() {
        // The flag outlives the call: while a long body trickles in, the head is neither searched
        // nor parsed again.
        if (!m_haveHead) {
            // Peeked, not read, so that an upgrade request stays in the socket for whoever takes it.
            const QByteArray peeked = m_socket->peek(HttpServer::maxHeadBytes + 4);
            // The peek covers 65,536 bytes plus 4, enough for a head of the full limit and its
            // blank line. When 65,536 bytes or more hold no blank line, the request is refused
            // with 431.
            const qsizetype end = peeked.indexOf("\r\n\r\n");
            if (end < 0) {
                if (peeked.size() >= HttpServer::maxHeadBytes) {
                    fail(431);
                }
                return false;
            }
            if (!parseHead(peeked.left(end))) {
                fail(400);
                return false;
            }
            // Counts the four bytes of the blank line, so a head of 120 bytes takes 124 out of the
            // socket.
            m_headLength = end + 4;
            m_haveHead = true;
            if (m_request.isWebSocketUpgrade()) {
                m_upgrade = true;
                m_bodyLength = 0;
                deliver();
                if (m_socket) {
                    // Nobody took the socket: the request was answered (or will be) as an ordinary one.
                    m_upgrade = false;
                    m_socket->read(m_headLength);
                }
                // False ends the reading loop even though a request was delivered; finishAnswer()
                // starts it again once an ordinary answer is complete.
                return false;
            }
            m_socket->read(m_headLength);
        }
        // The head has left the socket by now, so the available bytes count from the start of the
        // body. A length of 0 passes straight away.
        if (m_socket->bytesAvailable() < m_bodyLength) {
            return false;
        }
        m_upgrade = false;
        m_request.body = m_socket->read(m_bodyLength);
        deliver();
        return true;
    }

    bool parseHead(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        if (start.size() != 3 || !start[2].startsWith("HTTP/1.")) {
            return false;
        }
        m_request = ServerRequest();
        m_request.method = start[0];
        // The request line carries only a path and query, so a placeholder host completes it into
        // a URL that can be parsed. The test for a leading slash below keeps other targets, such
        // as "*", from running into that host name.
        const QUrl target = QUrl(QString::fromUtf8("http://stand-in" + start[1]), QUrl::StrictMode);
        if (!target.isValid() || !start[1].startsWith('/')) {
            return false;
        }
        // Decoded before routing: "/a%20b" is matched and handed to handlers as "/a b".
        m_request.path = target.path(QUrl::FullyDecoded);
        m_request.query = QUrlQuery(target);
        m_request.peer = m_socket->peerAddress();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Refuses a line without a colon and one with an empty name.
            if (colon <= 0) {
                return false;
            }
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // Bodies are measured by Content-Length alone; a chunked one would be mistaken for the
        // next request.
        if (m_request.header("Transfer-Encoding")) {
            return false;
        }
        bool ok = true;
        // A missing length means no body; text that is not a number, a negative value or more than
        // 32 MiB fails the head.
        m_bodyLength = m_request.header("Content-Length").value_or("0").toLongLong(&ok);
        if (!ok || m_bodyLength < 0 || m_bodyLength > HttpServer::maxBodyBytes) {
            return false;
        }
        const QByteArray connection = m_request.header("Connection").value_or(QByteArray()).toLower();
        // HTTP/1.0 closes after each answer unless agreed otherwise, so here it counts as a
        // request to close.
        m_closeAfter = connection.contains("close") || start[2] == "HTTP/1.0";
        return true;
    }

    void deliver() {
        // All state is set before dispatch(), because the handler may answer inside that call. The
        // request moves to a local, leaving m_request free for the next head.
        m_haveHead = false;
        m_answering = true;
        m_answered = false;
        ++m_serial;
        const ServerRequest request = std::move(m_request);
        m_server.dispatch(request, ServerReply(weak_from_this(), m_serial));
    }

    void close() {
        if (m_socket) {
            QTcpSocket* socket = std::exchange(m_socket, nullptr);
            // Deferred, since this can run inside a signal of the same socket.
            socket->deleteLater();
        }
        m_server.forget(this);
    }

    HttpServer& m_server;
    QPointer<QTcpSocket> m_socket;
    ServerRequest m_request;
    bool m_haveHead = false;
    qsizetype m_headLength = 0;
    qint64 m_bodyLength = 0;
    bool m_closeAfter = false;
    bool m_upgrade = false;
    bool m_answering = false;
    bool m_answered = false;
    bool m_streaming = false;
    quint64 m_serial = 0;
};

ServerReply::ServerReply(std::weak_ptr<ServerConnection> connection, quint64 serial)
    : m_connection(std::move(connection))
    , m_serial(serial) {}

std::shared_ptr<ServerConnection> ServerReply::live() const {
    // Null once the server has forgotten the connection. Callers keep the result for the whole
    // call, which may itself drop the server's reference.
    return m_connection.lock();
}

void ServerReply::send(int status, const QByteArray& body, const QByteArray& contentType,
                       const Headers& headers) {
    if (auto connection = live()) {
        Headers all = headers;
        // Content-Type is left out only if both the body and the type are empty; an empty body
        // with a type still names it.
        if (!body.isEmpty() || !contentType.isEmpty()) {
            all.append({"Content-Type", contentType});
        }
        connection->answer(m_serial, status, all, body);
    }
}

void ServerReply::sendJson(int status, const QJsonObject& object, const Headers& headers) {
    send(status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json", headers);
}

void ServerReply::sendEmpty(int status, const Headers& headers) {
    if (auto connection = live()) {
        connection->answer(m_serial, status, headers, QByteArray());
    }
}

void ServerReply::redirect(int status, const QByteArray& location) {
    sendEmpty(status, {{"Location", location}});
}

void ServerReply::beginStream(int status, const QByteArray& contentType, const Headers& headers) {
    if (auto connection = live()) {
        Headers all = headers;
        all.append({"Content-Type", contentType});
        connection->beginStream(m_serial, status, all);
    }
}

bool ServerReply::write(const QByteArray& chunk) {
    auto connection = live();
    return connection && connection->writeChunk(m_serial, chunk);
}

void ServerReply::end() {
    if (auto connection = live()) {
        connection->endStream(m_serial);
    }
}

void ServerReply::drop() {
    if (auto connection = live()) {
        connection->drop(m_serial);
    }
}

void ServerReply::sendCutOff(int status, const QByteArray& body, const QByteArray& contentType,
                             qsizetype sent) {
    if (auto connection = live()) {
        connection->answerCutOff(m_serial, status, {{"Content-Type", contentType}}, body, sent);
    }
}

void ServerReply::cutOff() {
    if (auto connection = live()) {
        connection->cutOff(m_serial);
    }
}

QTcpSocket* ServerReply::takeSocket() {
    auto connection = live();
    return connection ? connection->takeSocket(m_serial) : nullptr;
}

bool ServerReply::isPending() const {
    auto connection = live();
    return connection && connection->pending(m_serial);
}

HttpServer::HttpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::accept);
}

HttpServer::~HttpServer() {
    // Cleared while the sockets still exist: they are deleted later, as children of the listening
    // server, and their callbacks then find nothing to lock.
    m_connections.clear();
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return m_server->listen(address, port);
}

quint16 HttpServer::port() const {
    return m_server->serverPort();
}

QUrl HttpServer::origin() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_server->serverAddress().toString());
    // The port actually bound, so the address is usable after listening on port 0.
    url.setPort(port());
    return url;
}

// Routes are tried in the order they were added, so an earlier prefix wins over a later exact path
// with the same method.
void HttpServer::route(const QByteArray& method, const QString& path, Handler handler) {
    m_routes.push_back(Route{method, path, false, std::move(handler)});
}

void HttpServer::routePrefix(const QByteArray& method, const QString& prefix, Handler handler) {
    m_routes.push_back(Route{method, prefix, true, std::move(handler)});
}

void HttpServer::setInterceptor(std::function<bool(const ServerRequest&, ServerReply&)> interceptor) {
    m_interceptor = std::move(interceptor);
}

void HttpServer::dispatch(const ServerRequest& request, ServerReply reply) {
    if (m_interceptor && m_interceptor(request, reply)) {
        return;
    }
    serve(request, std::move(reply));
}

void HttpServer::serve(const ServerRequest& request, ServerReply reply) {
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        const bool matches = route.prefix ? request.path.startsWith(route.path) : request.path == route.path;
        if (!matches) {
            continue;
        }
        // The search goes on after a wrong method, since another route may serve the same path
        // with the right one. Only when none does is the answer 405, and 404 is left for paths no
        // route matches.
        pathKnown = true;
        if (route.method == request.method) {
            route.handler(request, reply);
            return;
        }
    }
    if (pathKnown) {
        reply.sendJson(405, {{"message", "method not allowed"}});
    } else {
        reply.sendJson(404, {{"message", "not found"}});
    }
}

void HttpServer::accept() {
    // One signal can stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto connection = std::make_shared<ServerConnection>(*this, socket);
        // Stored before start(), which may read a request, answer it and have the connection
        // forgotten; added afterwards, a finished connection would stay in the list.
        m_connections.push_back(connection);
        connection->start();
    }
}

void HttpServer::forget(ServerConnection* connection) {
    // A connection no longer listed is ignored, so calling this twice does no harm.
    std::erase_if(m_connections, [connection](const auto& item) { return item.get() == connection; });
}

} // namespace tolm::devservice
