/*
 * Answers assistant WebSocket clients from in-memory session state, for tests that steer both
 * ends. The HTTP route hands an upgraded TCP socket to the WebSocket server, accept() lists the
 * client, and received() passes its frames to authenticate() until it has signed in and to
 * handle() from then on. Replies go through broadcast() and sendTo(), where frames of a held type
 * wait for releaseHeldFrames(). Signals and sends can run code that changes the client list, so
 * loops work on a copy and pointers into the list are looked up again after a signal.
 */
#include "devservice/AssistantSocketStandIn.h"

#include <QJsonDocument>
#include <QTcpSocket>

namespace tolm::devservice {

namespace {

// Keeps a missing or non-string value apart from an empty one: a "text" of 5 gives nullopt, a
// "text" of "" gives an empty string.
std::optional<QString> string(const QJsonObject& frame, const char* key) {
    const QJsonValue value = frame.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

bool isProvider(const QString& raw) {
    return raw == QLatin1String("claude") || raw == QLatin1String("codex") || raw == QLatin1String("quib");
}

// Leaves "requestId" out altogether when there is none, rather than sending null.
QJsonObject error(const std::optional<QString>& requestId, const QString& code, const QString& message) {
    QJsonObject frame{{"type", "error"}, {"code", code}, {"message", message}};
    if (requestId) {
        frame.insert("requestId", *requestId);
    }
    return frame;
}

} // namespace

AssistantSocketStandIn::AssistantSocketStandIn(HttpServer& server, AuthStandIn& auth, Clock& clock,
                                               QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_clock(clock)
    , m_server(QStringLiteral("tolm-devservice"), QWebSocketServer::NonSecureMode) {
    connect(&m_server, &QWebSocketServer::newConnection, this, &AssistantSocketStandIn::accept);
    // The WebSocket server is not told to listen here; its connections come from this route. A
    // plain GET is answered with 426 and stays ordinary HTTP.
    server.route("GET", path, [this](const ServerRequest& request, ServerReply reply) {
        if (!request.isWebSocketUpgrade()) {
            reply.sendJson(426, {{"error", "upgrade_required"}});
            return;
        }
        if (QTcpSocket* socket = reply.takeSocket()) {
            socket->setParent(this);
            // Listed before the handover, so that accept() finds the TCP socket however soon the
            // WebSocket comes out.
            m_upgrading.append(socket);
            m_server.handleConnection(socket);
        }
    });
}

AssistantSocketStandIn::~AssistantSocketStandIn() {
    for (const Client& client : std::as_const(m_clients)) {
        if (client.socket) {
            // Handlers go first, because abort() can report the disconnection at once and the
            // handler would then edit the list this loop is walking.
            client.socket->disconnect(this);
            client.socket->abort();
        }
    }
}

QJsonObject AssistantSocketStandIn::stateFrame() const {
    QJsonObject frame{{"type", "state"},         {"sessionId", m_sessionKey},
                      {"messages", m_messages},  {"selectedProvider", m_provider},
                      {"terminal", m_terminal},  {"busy", isBusy()},
                      {"decisions", m_decisions}};
    // Present just while a request runs, so it agrees with "busy", which is read from the same
    // optional.
    if (m_activeRequestId) {
        frame.insert("activeRequestId", *m_activeRequestId);
    }
    return frame;
}

void AssistantSocketStandIn::showSession(const MacSession& session) {
    const QString provider = AssistantProviders::rawValue(session.provider);
    m_shownSessions.insert(provider, session);
    // Showing the session that is already live refreshes its title and terminal but keeps its
    // messages and decisions; another conversation key starts with both empty.
    if (m_sessionKey != session.conversationKey()) {
        m_sessionKey = session.conversationKey();
        m_messages = {};
        m_decisions = {};
    }
    m_provider = provider;
    m_terminal = QJsonObject{{"bound", true},
                             {"ready", true},
                             {"title", session.title},
                             {"deviceId", session.deviceId},
                             {"sessionId", session.id}};
    pushState();
}

void AssistantSocketStandIn::pushState() {
    broadcast(stateFrame());
}

void AssistantSocketStandIn::releaseHeldFrames() {
    // The types are cleared first, so frames sent from now on go straight out. The list is emptied
    // before the loop, so whatever a send sets off works on a fresh one. Clients that have gone
    // since are skipped through their null pointer.
    m_heldTypes.clear();
    for (const auto& [socket, text] : std::exchange(m_held, {})) {
        if (socket) {
            socket->sendTextMessage(text);
        }
    }
}

void AssistantSocketStandIn::pushFrame(const QJsonObject& frame) {
    broadcast(frame);
}

// Sends the text as it stands, JSON or not, and past the hold on frame types, which is applied in
// sendTo().
void AssistantSocketStandIn::pushText(const QString& text) {
    const QList<Client> clients = m_clients;
    for (const Client& client : clients) {
        if (client.socket && client.signedIn) {
            client.socket->sendTextMessage(text);
        }
    }
}

void AssistantSocketStandIn::pushBinary(const QByteArray& data) {
    const QList<Client> clients = m_clients;
    for (const Client& client : clients) {
        if (client.socket && client.signedIn) {
            client.socket->sendBinaryMessage(data);
        }
    }
}

void AssistantSocketStandIn::dropConnections() {
    for (const Client& client : std::exchange(m_clients, {})) {
        if (client.socket) {
            // With the handlers disconnected, a dropped client leaves no entry in the close codes
            // and raises no clientClosed(). The list was emptied beforehand, so connectionCount()
            // is already 0 here.
            client.socket->disconnect(this);
            client.socket->abort();
            client.socket->deleteLater();
        }
    }
}

void AssistantSocketStandIn::closeConnections(QWebSocketProtocol::CloseCode code) {
    const QList<Client> clients = m_clients;
    for (const Client& client : clients) {
        if (client.socket) {
            // Handlers stay connected, unlike in dropConnections(), so the close code is recorded
            // and clientClosed() follows once the socket has disconnected.
            client.socket->close(code);
        }
    }
}

int AssistantSocketStandIn::connectionCount() const {
    int open = 0;
    for (const Client& client : m_clients) {
        open += client.socket && client.socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    }
    return open;
}

QList<QJsonObject> AssistantSocketStandIn::receivedFrames(const QString& type) const {
    QList<QJsonObject> found;
    for (const QJsonObject& frame : m_received) {
        if (frame.value(QLatin1String("type")).toString() == type) {
            found.append(frame);
        }
    }
    return found;
}

void AssistantSocketStandIn::accept() {
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        QPointer<QTcpSocket> connection;
        // Finds the TCP connection under the new WebSocket by its peer port: with ports 50001 and
        // 50002 waiting, a socket from 50002 takes the second and leaves the first. Entries whose
        // socket has died are cleared out on the way.
        m_upgrading.removeIf([&](const QPointer<QTcpSocket>& candidate) {
            if (!candidate) {
                return true;
            }
            if (connection || candidate->peerPort() != socket->peerPort()) {
                return false;
            }
            connection = candidate;
            return true;
        });
        m_clients.append(Client{socket, false, connection});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { received(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // The code is read while the socket still exists, and the client leaves the list
            // before the signal, so a slot on clientClosed() sees the reduced connection count.
            m_closeCodes.append(socket->closeCode());
            m_clients.removeIf([socket](const Client& client) { return client.socket == socket; });
            socket->deleteLater();
            Q_EMIT clientClosed();
        });
    }
}

void AssistantSocketStandIn::received(QWebSocket* socket, const QString& text) {
    if (!client(socket)) {
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON object is dropped without an answer: it is not recorded, and it does
    // not count as a failed sign-in.
    if (!document.isObject()) {
        return;
    }
    const QJsonObject frame = document.object();
    m_received.append(frame);
    Q_EMIT frameReceived(frame);
    // A test may have dropped the sender meanwhile, and with it the list the client lived in.
    Client* from = client(socket);
    if (!from) {
        return;
    }
    if (!from->signedIn) {
        authenticate(*from, frame);
        return;
    }
    handle(frame);
}

void AssistantSocketStandIn::closeWithCode(const Client& client, int code, const QString& reason) {
    // Qt's close-code enumeration has no room for the codes of applications (4000 to 4999), so the frame is
    // written on the connection itself: final close frame, unmasked as a server sends it.
    const QByteArray text = reason.toUtf8().left(123);
    QByteArray frame;
    // The first byte marks a final frame with the close opcode, the second is the payload length
    // without a mask bit, and the code follows high byte first. For 4401 and "unauthorized" that
    // is 0x88, 14, 0x11, 0x31 and the 12 bytes of text.
    frame.append(char(0x88));
    frame.append(char(2 + text.size()));
    frame.append(char((code >> 8) & 0xff));
    frame.append(char(code & 0xff));
    frame.append(text);
    if (client.connection) {
        client.connection->write(frame);
        client.connection->disconnectFromHost();
    } else if (client.socket) {
        client.socket->abort();
    }
}

void AssistantSocketStandIn::authenticate(Client& client, const QJsonObject& frame) {
    const auto token =
        string(frame, "type") == QStringLiteral("auth") ? string(frame, "token") : std::nullopt;
    // A pending refusal is tested first, so it turns away a good token too. A frame of another
    // type has no token and is refused the same way.
    const bool refused = m_refusals > 0 || !token || !m_auth.userForAccessToken(*token);
    if (refused) {
        // A bad token also uses up a pending refusal; the floor of 0 keeps ordinary refusals from
        // driving the count negative.
        m_refusals = std::max(0, m_refusals - 1);
        ++m_refused;
        closeWithCode(client, refusedCloseCode, QStringLiteral("unauthorized"));
        return;
    }
    client.signedIn = true;
    ++m_accepted;
    // A slot on clientAccepted() may drop this client and leave the reference dangling, so the
    // socket is held by a guarded pointer and the reference is not used after the signal.
    QPointer<QWebSocket> socket = client.socket;
    Q_EMIT clientAccepted();
    if (socket) {
        sendTo(socket, stateFrame());
    }
}

void AssistantSocketStandIn::handle(const QJsonObject& frame) {
    const QString type = string(frame, "type").value_or(QString());
    if (type == QLatin1String("provider")) {
        const QString provider = string(frame, "provider").value_or(QString());
        if (!isProvider(provider)) {
            broadcast(
                error(std::nullopt, QStringLiteral("bad_provider"), QStringLiteral("Unknown assistant.")));
            return;
        }
        // A provider whose session was shown before brings that session back, key and terminal
        // included. Otherwise just the provider changes and the current session and messages stay.
        // Frames of an unknown type fall through this chain unanswered.
        if (const auto shown = m_shownSessions.constFind(provider); shown != m_shownSessions.constEnd()) {
            showSession(*shown);
            return;
        }
        m_provider = provider;
        pushState();
    } else if (type == QLatin1String("send")) {
        startTask(frame);
    } else if (type == QLatin1String("decision_response")) {
        respond(frame);
    } else if (type == QLatin1String("cancel")) {
        cancel(frame);
    }
}

void AssistantSocketStandIn::startTask(const QJsonObject& frame) {
    const auto requestId = string(frame, "requestId");
    const auto text = string(frame, "text");
    if (!requestId || !text || text->trimmed().isEmpty()) {
        broadcast(
            error(requestId, QStringLiteral("bad_request"), QStringLiteral("Could not read the task.")));
        return;
    }
    // A missing "sessionId" is an empty optional, which equals no key, so it is refused like a
    // stale one.
    if (string(frame, "sessionId") != m_sessionKey) {
        broadcast(error(requestId, QStringLiteral("session_not_found"),
                        QStringLiteral("This session is no longer open.")));
        return;
    }
    // Being busy blocks a new task just while no terminal is bound. With a bound one the new
    // request is accepted and takes over as the active request.
    if (isBusy() && !m_terminal.value(QLatin1String("bound")).toBool()) {
        broadcast(
            error(requestId, QStringLiteral("busy"), QStringLiteral("Your assistant is still working.")));
        return;
    }
    appendMessage(*requestId + QStringLiteral(":user"), QStringLiteral("user"), *text, *requestId);
    m_activeRequestId = requestId;
    broadcast({{"type", "accepted"}, {"requestId", *requestId}, {"text", *text}, {"at", now()}});
    if (!m_scriptedReply) {
        return;
    }
    const QString id = *requestId;
    const QString reply = *m_scriptedReply;
    // The second piece takes the odd character: "Hello" has 5, so half is 2 and the deltas are
    // "He" and "llo".
    const qsizetype half = reply.size() / 2;
    // Wraps a frame in a step that owns a copy of it, since the pacer may run the step after
    // startTask() has returned.
    const auto send = [this](QJsonObject frame) { return [this, frame] { broadcast(frame); }; };
    m_pacer.play({
        send({{"type", "tool"}, {"requestId", id}, {"name", "read_file"}, {"status", "start"}}),
        send({{"type", "delta"}, {"requestId", id}, {"text", reply.left(half)}}),
        send({{"type", "tool"}, {"requestId", id}, {"name", "read_file"}, {"status", "end"}}),
        send({{"type", "delta"}, {"requestId", id}, {"text", reply.mid(half)}}),
        [this, id, reply] {
            broadcast({{"type", "done"}, {"requestId", id}, {"text", reply}, {"at", now()}});
            appendMessage(id + QStringLiteral(":assistant"), QStringLiteral("assistant"), reply, id);
            // A later task may have become the active one meanwhile; its id differs, so the end of
            // this reply leaves it running.
            if (m_activeRequestId == id) {
                m_activeRequestId.reset();
            }
            pushState();
        },
    });
}

void AssistantSocketStandIn::respond(const QJsonObject& frame) {
    const QString decisionId = string(frame, "decisionId").value_or(QString());
    for (qsizetype index = 0; index < m_decisions.size(); ++index) {
        if (m_decisions.at(index).toObject().value(QLatin1String("id")).toString() == decisionId) {
            // Removed before the state goes out, so clients get "decision_submitted" and then a
            // state that no longer lists the decision. A second answer to the same id ends in
            // "decision_error".
            m_decisions.removeAt(index);
            broadcast({{"type", "decision_submitted"}, {"decisionId", decisionId}});
            pushState();
            return;
        }
    }
    broadcast({{"type", "decision_error"},
               {"decisionId", decisionId},
               {"message", "This request is no longer waiting."}});
}

void AssistantSocketStandIn::cancel(const QJsonObject&) {
    if (!isBusy()) {
        broadcast({{"type", "cancel_error"}, {"message", "Nothing is running."}});
        return;
    }
    // Clearing the id alone would leave steps of the scripted reply waiting to be broadcast. The
    // user's message stays in the list, without an assistant message for it.
    m_pacer.stop();
    m_activeRequestId.reset();
    pushState();
}

void AssistantSocketStandIn::sendTo(QWebSocket* socket, const QJsonObject& frame) {
    // Turned into text before the hold check, so a held "state" shows the session as it was when
    // sent, not as it is on release.
    const QString text = QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    if (m_heldTypes.contains(frame.value(QLatin1String("type")).toString())) {
        m_held.append({socket, text});
        return;
    }
    socket->sendTextMessage(text);
}

void AssistantSocketStandIn::broadcast(const QJsonObject& frame) {
    // Sending may close a client, which changes the list.
    const QList<Client> clients = m_clients;
    for (const Client& client : clients) {
        if (client.socket && client.signedIn) {
            sendTo(client.socket, frame);
        }
    }
}

// The pointer leads into m_clients and is good until that list next changes.
AssistantSocketStandIn::Client* AssistantSocketStandIn::client(QWebSocket* socket) {
    for (Client& client : m_clients) {
        if (client.socket == socket) {
            return &client;
        }
    }
    return nullptr;
}

// The callers build the id from the request id and the role, so request "r1" gives "r1:user" and
// "r1:assistant" and the two stay distinct.
void AssistantSocketStandIn::appendMessage(const QString& id, const QString& role, const QString& text,
                                           const QString& requestId) {
    m_messages.append(
        QJsonObject{{"id", id}, {"role", role}, {"text", text}, {"requestId", requestId}, {"at", now()}});
}

} // namespace tolm::devservice
