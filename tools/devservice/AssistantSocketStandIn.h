#pragma once

#include "TolmCore/Clock.h"
#include "TolmCore/MacSession.h"
#include "devservice/AuthStandIn.h"
#include "devservice/HttpServer.h"
#include "devservice/PiecePacer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace tolm::devservice {

// The assistant WebSocket at "/v1/codex-demo/socket": a client's first frame must be "auth" with an access
// token of the authentication stand-in (anything else closes the connection); it then gets the live
// session's "state" and may choose the provider, send a task, answer a decision and cancel. Tests seed the
// session, push frames, hold frames back, refuse tokens, drop connections and read what clients sent.
class AssistantSocketStandIn : public QObject {
    Q_OBJECT

public:
    static inline const QString path = QStringLiteral("/v1/codex-demo/socket");
    static constexpr int refusedCloseCode = 4401;

    AssistantSocketStandIn(HttpServer& server, AuthStandIn& auth, Clock& clock, QObject* parent = nullptr);
    ~AssistantSocketStandIn() override;

    // The live session the "state" frames describe.
    void setSessionKey(const QString& key) { m_sessionKey = key; }
    QString sessionKey() const { return m_sessionKey; }
    void setProvider(const QString& provider) { m_provider = provider; }
    QString provider() const { return m_provider; }
    void setTerminal(const QJsonObject& terminal) { m_terminal = terminal; }
    // Decision objects as the service lists them.
    void setDecisions(const QJsonArray& decisions) { m_decisions = decisions; }
    void setMessages(const QJsonArray& messages) { m_messages = messages; }
    bool isBusy() const { return m_activeRequestId.has_value(); }
    QJsonObject stateFrame() const;
    // Makes a listed session the live one, as selecting it does on the service, and sends the new "state";
    // a later "provider" frame for its assistant comes back to it.
    void showSession(const MacSession& session);
    // Sends the current "state" to every signed-in client.
    void pushState();

    // A "send" is answered with this text (accepted, a tool, the reply in two pieces, done, then the state);
    // without one the request stays running until the test pushes its frames.
    void setScriptedReply(std::optional<QString> reply) { m_scriptedReply = std::move(reply); }
    // Sends each frame of a scripted reply a pause after the one before (all at once by default).
    void paceReplies(TimerFactory& timers, qint64 milliseconds) { m_pacer.setPause(timers, milliseconds); }

    // The next `count` "auth" frames are refused even with a good token.
    void refuseTokens(int count = 1) { m_refusals += count; }
    // Frames of this type are kept back until `releaseHeldFrames()`.
    void holdFrames(const QString& type) { m_heldTypes.insert(type); }
    void releaseHeldFrames();
    int heldFrameCount() const { return static_cast<int>(m_held.size()); }

    // To every signed-in client.
    void pushFrame(const QJsonObject& frame);
    void pushText(const QString& text);
    void pushBinary(const QByteArray& data);
    // Ends every connection at once, as a lost network would.
    void dropConnections();
    // Closes every connection with a close frame.
    void closeConnections(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeGoingAway);

    // Open connections, signed in or not.
    int connectionCount() const;
    // Clients signed in since the start.
    int acceptedCount() const { return m_accepted; }
    int refusedCount() const { return m_refused; }
    // Every readable text frame received from clients, in order, "auth" included.
    const QList<QJsonObject>& receivedFrames() const { return m_received; }
    // The close code of every connection that has ended, in order (1006 when no close frame came).
    const QList<int>& closeCodes() const { return m_closeCodes; }
    QList<QJsonObject> receivedFrames(const QString& type) const;
    void clearReceived() { m_received.clear(); }

Q_SIGNALS:
    void frameReceived(const QJsonObject& frame);
    void clientAccepted();
    void clientClosed();

private:
    struct Client {
        QPointer<QWebSocket> socket;
        bool signedIn = false;
        // The connection under the socket, for close frames the socket cannot write.
        QPointer<QTcpSocket> connection;
    };

    void accept();
    void received(QWebSocket* socket, const QString& text);
    void authenticate(Client& client, const QJsonObject& frame);
    // Ends the connection with a close frame carrying an application's own close code.
    static void closeWithCode(const Client& client, int code, const QString& reason);
    void handle(const QJsonObject& frame);
    void startTask(const QJsonObject& frame);
    void respond(const QJsonObject& frame);
    void cancel(const QJsonObject& frame);
    void sendTo(QWebSocket* socket, const QJsonObject& frame);
    void broadcast(const QJsonObject& frame);
    Client* client(QWebSocket* socket);
    void appendMessage(const QString& id, const QString& role, const QString& text, const QString& requestId);
    qint64 now() const { return m_clock.nowMilliseconds(); }

    AuthStandIn& m_auth;
    Clock& m_clock;
    QWebSocketServer m_server;
    QList<Client> m_clients;
    // Connections handed to the WebSocket server whose socket has not come out yet.
    QList<QPointer<QTcpSocket>> m_upgrading;
    QString m_sessionKey = QStringLiteral("codex-demo");
    QString m_provider = QStringLiteral("codex");
    QJsonObject m_terminal{{"bound", false}, {"ready", true}, {"title", "Codex"}};
    QJsonArray m_decisions;
    QJsonArray m_messages;
    // The session last shown for each provider, by its raw name.
    QHash<QString, MacSession> m_shownSessions;
    std::optional<QString> m_activeRequestId;
    std::optional<QString> m_scriptedReply;
    PiecePacer m_pacer;
    int m_refusals = 0;
    int m_accepted = 0;
    int m_refused = 0;
    QSet<QString> m_heldTypes;
    QList<std::pair<QPointer<QWebSocket>, QString>> m_held;
    QList<QJsonObject> m_received;
    QList<int> m_closeCodes;
};

} // namespace tolm::devservice
