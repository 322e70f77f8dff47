#pragma once

#include "devservice/ServerRequest.h"

#include <QHostAddress>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace tolm::devservice {

class ServerConnection;

// The answer to one request. A copyable handle: a handler may answer at once, keep it and answer later,
// stream a body in pieces, drop the connection, or take the socket over for a WebSocket upgrade. Only the
// first answer counts; a handle whose connection has gone does nothing.
class ServerReply {
public:
    ServerReply() = default;
    ServerReply(std::weak_ptr<ServerConnection> connection, quint64 serial);

    void send(int status, const QByteArray& body, const QByteArray& contentType = "application/json",
              const Headers& headers = {});
    void sendJson(int status, const QJsonObject& object, const Headers& headers = {});
    void sendEmpty(int status, const Headers& headers = {});
    void redirect(int status, const QByteArray& location);
    // A body sent in chunks as it is written (for server-sent events).
    void beginStream(int status, const QByteArray& contentType, const Headers& headers = {});
    bool write(const QByteArray& chunk);
    void end();
    // Closes the connection without an answer, as a failing server would.
    void drop();
    // Closes the connection after what was written so far, in the middle of an answer.
    void cutOff();
    // An answer whose head announces the whole body but whose connection closes after `sent` bytes of it.
    void sendCutOff(int status, const QByteArray& body, const QByteArray& contentType, qsizetype sent);
    // For an upgrade request: the socket, with the request still unread in it (QWebSocketServer can take
    // it over with handleConnection). The server forgets the connection.
    QTcpSocket* takeSocket();
    // True while no answer has been sent and the connection is open.
    bool isPending() const;

private:
    std::shared_ptr<ServerConnection> live() const;

    std::weak_ptr<ServerConnection> m_connection;
    quint64 m_serial = 0;
};

using Handler = std::function<void(const ServerRequest&, ServerReply)>;

// A small HTTP/1.1 server on a loopback port: persistent connections, bodies with Content-Length, answers
// with Content-Length or chunked. Routes match a method and an exact path, or a path prefix.
class HttpServer : public QObject {
    Q_OBJECT

public:
    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    // Port 0 picks a free port.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    QUrl origin() const;

    void route(const QByteArray& method, const QString& path, Handler handler);
    void routePrefix(const QByteArray& method, const QString& prefix, Handler handler);
    // Sees every request before its route; returning true means it answered (or kept the reply).
    void setInterceptor(std::function<bool(const ServerRequest&, ServerReply&)> interceptor);

    // The interceptor, then the routes.
    void dispatch(const ServerRequest& request, ServerReply reply);
    // The routes alone (for a request the interceptor kept and now lets through).
    void serve(const ServerRequest& request, ServerReply reply);

    static constexpr qsizetype maxHeadBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 32 * 1024 * 1024;

private:
    struct Route {
        QByteArray method;
        QString path;
        bool prefix = false;
        Handler handler;
    };

    void accept();
    void forget(ServerConnection* connection);

    QTcpServer* m_server;
    std::vector<Route> m_routes;
    std::function<bool(const ServerRequest&, ServerReply&)> m_interceptor;
    std::vector<std::shared_ptr<ServerConnection>> m_connections;

    friend class ServerConnection;
};

} // namespace tolm::devservice
