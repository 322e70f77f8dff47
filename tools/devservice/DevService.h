#pragma once

#include "TolmCore/Clock.h"
#include "devservice/AssistantSocketStandIn.h"
#include "devservice/AuthStandIn.h"
#include "devservice/ChatStandIn.h"
#include "devservice/ConnectorLinkStandIn.h"
#include "devservice/ConnectorReleaseStandIn.h"
#include "devservice/HttpServer.h"
#include "devservice/MacStandIn.h"
#include "devservice/UpdateFeedStandIn.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <vector>

namespace tolm::devservice {

// A failure the stand-in plays for the next matching requests instead of answering them.
struct Failure {
    enum class Kind {
        status,    // answer with `status` and `body`
        malformed, // answer 200 with a body that is not JSON
        hold,      // keep the request unanswered until `releaseHeld()` (a slow reply)
        drop,      // close the connection without an answer
        cutOff,    // answer 200 announcing all of `body`, send its first half, then close the connection
    };

    Kind kind = Kind::status;
    // Empty matches every method.
    QByteArray method;
    // The request's path starts with it ("/auth/v1/token").
    QString pathPrefix;
    int status = 500;
    QByteArray body;
    // How many requests it applies to; negative for every one.
    int count = 1;
};

// The local stand-in of the hosted service, its authentication service and its web site, on one loopback
// origin. Tests start it in-process on port 0, seed it, inject failures and read what it received; the
// `tolm-devservice` program runs it for the application's development build.
class DevService : public QObject {
    Q_OBJECT

public:
    explicit DevService(Clock& clock, QObject* parent = nullptr);
    ~DevService() override;

    bool start(quint16 port = 0);
    QUrl origin() const { return m_server.origin(); }

    HttpServer& server() { return m_server; }
    AuthStandIn& auth() { return m_auth; }
    ChatStandIn& chat() { return m_chat; }
    MacStandIn& macs() { return m_macs; }
    AssistantSocketStandIn& assistantSocket() { return m_assistantSocket; }
    UpdateFeedStandIn& updateFeed() { return m_updateFeed; }
    ConnectorReleaseStandIn& connectorRelease() { return m_connectorRelease; }
    ConnectorLinkStandIn& connectorLinks() { return m_connectorLinks; }

    // The assistant socket goes live on whichever session a user selects, as the hosted service's does.
    void followSelectedSessions();
    // Streamed replies (chat and assistant) come piece by piece, a pause apart, as the hosted service's do;
    // without this every piece is written at once.
    void paceReplies(TimerFactory& timers, qint64 milliseconds);

    void inject(Failure failure);
    void failNext(const QString& pathPrefix, int status, const QByteArray& body = {}, int count = 1);
    void holdNext(const QString& pathPrefix, int count = 1);
    void clearFailures() { m_failures.clear(); }
    int heldCount() const { return static_cast<int>(m_held.size()); }
    // Serves every held request normally, in the order they came.
    void releaseHeld();

    // Every request received, in order, whatever was answered.
    const QList<ServerRequest>& receivedRequests() const { return m_received; }
    QList<ServerRequest> receivedRequests(const QString& path) const;
    QList<ServerRequest> receivedRequestsUnder(const QString& pathPrefix) const;
    void clearReceived() { m_received.clear(); }

private:
    bool intercept(const ServerRequest& request, ServerReply& reply);

    HttpServer m_server;
    AuthStandIn m_auth;
    ChatStandIn m_chat;
    MacStandIn m_macs;
    AssistantSocketStandIn m_assistantSocket;
    UpdateFeedStandIn m_updateFeed;
    ConnectorReleaseStandIn m_connectorRelease;
    ConnectorLinkStandIn m_connectorLinks;
    std::vector<Failure> m_failures;
    std::vector<std::pair<ServerRequest, ServerReply>> m_held;
    QList<ServerRequest> m_received;
};

} // namespace tolm::devservice
