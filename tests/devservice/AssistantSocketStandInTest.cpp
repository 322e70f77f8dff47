/*
 * Tests the development service's assistant socket from outside, with a real WebSocket client on a
 * local port. The client queues the frames it receives, and each test sends a frame and then waits
 * for a reply of a given type. A connection must authenticate first and gets a state frame in
 * return; after that come provider choice, decisions, sends and cancels. Other tests hold or push
 * frames, drop clients, or select sessions over HTTP and watch the socket follow.
 */
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QWebSocket>

#include <functional>
#include <gtest/gtest.h>

namespace {

using tolm::devservice::AssistantSocketStandIn;
using tolm::testing::waitUntil;

// A bare WebSocket client that keeps every frame it gets.
class Client {
public:
    // The handlers are attached before the socket is opened, so no early frame or close is missed.
    Client() {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::disconnected,
                         [this] { closeCode = static_cast<int>(socket.closeCode()); });
    }

    // Returns once the handshake is complete, or false if the wait runs out. Being connected does
    // not yet mean being signed in.
    bool open(const QUrl& url) {
        socket.open(url);
        return waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QJsonObject& frame) {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }
    // The next frame of this type, waiting for it.
    std::optional<QJsonObject> next(const QString& type) {
        // Takes the oldest frame of the type and leaves the others queued. Order is therefore
        // checked within a type but not between types: with tool, delta and done waiting, asking
        // for done first would still succeed. The result is empty if the wait runs out.
        std::optional<QJsonObject> found;
        waitUntil([&] {
            for (qsizetype index = 0; index < frames.size(); ++index) {
                if (frames.at(index).value("type").toString() == type) {
                    // Taking the frame out of the queue lets a repeated call return the following
                    // one, as the two delta reads of a streamed reply need.
                    found = frames.takeAt(index);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    QWebSocket socket;
    QList<QJsonObject> frames;
    // Empty until the socket has disconnected, so a test can wait on it and then compare the code.
    std::optional<int> closeCode;
};

class AssistantSocketStandInTest : public ::testing::Test {
protected:
    // The service is started before its origin is read for the socket address. The token belongs
    // to a freshly seeded user and is good for both the socket and the HTTP calls.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        tolm::devservice::StandInUser user;
        user.email = QStringLiteral("ada@tolm.test");
        token = service.auth().issueSession(service.auth().seedUser(user)).accessToken;
        url = service.origin();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(AssistantSocketStandIn::path);
    }

    AssistantSocketStandIn& standIn() { return service.assistantSocket(); }

    // Also consumes the state frame that answers the sign-in, so the next state a test reads is
    // one caused by its own action.
    void signIn(Client& client) {
        ASSERT_TRUE(client.open(url));
        client.send({{"type", "auth"}, {"token", token}});
        ASSERT_TRUE(client.next("state"));
    }

    // The service is constructed with the clock, so the clock has to be declared before it.
    tolm::testing::ManualClock clock;
    tolm::devservice::DevService service{clock};
    QString token;
    QUrl url;
};

TEST_F(AssistantSocketStandInTest, AnythingButAGoodAuthFrameFirstCloses) {
    struct Row {
        const char* name;
        QJsonObject first;
        bool refuseNext;
    };
    const Row rows[] = {
        {"unknown token", {{"type", "auth"}, {"token", "made-up"}}, false},
        {"no token", {{"type", "auth"}}, false},
        {"another frame first", {{"type", "send"}, {"text", "hi"}}, false},
        {"refused by the test", {{"type", "auth"}, {"token", "<good>"}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.refuseNext) {
            standIn().refuseTokens(1);
        }
        Client client;
        ASSERT_TRUE(client.open(url));
        QJsonObject first = row.first;
        // The table holds a marker, and the fixture's real token is put in its place just before
        // sending.
        if (first.value("token") == QStringLiteral("<good>")) {
            first.insert("token", token);
        }
        client.send(first);
        ASSERT_TRUE(waitUntil([&] { return client.closeCode.has_value(); }));
        EXPECT_EQ(client.closeCode, AssistantSocketStandIn::refusedCloseCode);
        // A refused client must get nothing but the close, not even an error frame.
        EXPECT_TRUE(client.frames.isEmpty());
    }
    EXPECT_EQ(standIn().acceptedCount(), 0);
    // All four rows count as refused, including those that never offered a token.
    EXPECT_EQ(standIn().refusedCount(), 4);
}

TEST_F(AssistantSocketStandInTest, AGoodTokenGetsTheStateAndThenTheAnswersToItsFrames) {
    // Set before the client connects, so the decision is already pending when the answers below
    // refer to it.
    standIn().setDecisions(QJsonArray{QJsonObject{{"id", "d1"}, {"kind", "command"}, {"title", "Run"}}});
    Client client;
    ASSERT_TRUE(client.open(url));
    client.send({{"type", "auth"}, {"token", token}});
    const auto state = client.next("state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->value("sessionId").toString(), standIn().sessionKey());
    EXPECT_EQ(state->value("selectedProvider").toString(), QStringLiteral("codex"));

    client.send({{"type", "provider"}, {"provider", "claude"}});
    EXPECT_EQ(client.next("state")->value("selectedProvider").toString(), QStringLiteral("claude"));

    // An unknown id gets an error that names it. The real id is confirmed first, and a state frame
    // without the decision follows.
    client.send({{"type", "decision_response"}, {"decisionId", "unknown"}, {"choice", "allow"}});
    EXPECT_EQ(client.next("decision_error")->value("decisionId").toString(), QStringLiteral("unknown"));
    client.send({{"type", "decision_response"}, {"decisionId", "d1"}, {"choice", "allow"}});
    EXPECT_EQ(client.next("decision_submitted")->value("decisionId").toString(), QStringLiteral("d1"));
    EXPECT_TRUE(client.next("state")->value("decisions").toArray().isEmpty());

    // Nothing is running yet, so the cancel is an error. The same frame type succeeds further
    // down, once r2 is in progress.
    client.send({{"type", "cancel"}});
    EXPECT_TRUE(client.next("cancel_error"));

    client.send({{"type", "send"}, {"requestId", "r1"}, {"text", "go"}, {"sessionId", "not-this-one"}});
    EXPECT_EQ(client.next("error")->value("code").toString(), QStringLiteral("session_not_found"));
    client.send(
        {{"type", "send"}, {"requestId", "r2"}, {"text", "go"}, {"sessionId", standIn().sessionKey()}});
    EXPECT_EQ(client.next("accepted")->value("requestId").toString(), QStringLiteral("r2"));
    EXPECT_TRUE(standIn().isBusy());
    // A successful cancel is answered with a state frame that is no longer busy, not with a frame
    // type of its own.
    client.send({{"type", "cancel"}, {"requestId", "r2"}});
    EXPECT_FALSE(client.next("state")->value("busy").toBool());

    const QStringList types = [&] {
        QStringList read;
        for (const QJsonObject& frame : standIn().receivedFrames()) {
            read.append(frame.value("type").toString());
        }
        return read;
    }();
    // Frames are recorded whether or not they succeeded: the unknown decision, the early cancel
    // and the send to the wrong session are all in the list.
    EXPECT_EQ(types, (QStringList{"auth", "provider", "decision_response", "decision_response", "cancel",
                                  "send", "send", "cancel"}));
}

TEST_F(AssistantSocketStandInTest, AScriptedReplyStreamsToTheEnd) {
    standIn().setScriptedReply(QStringLiteral("Done and dusted."));
    Client client;
    signIn(client);
    client.send(
        {{"type", "send"}, {"requestId", "r1"}, {"text", "go"}, {"sessionId", standIn().sessionKey()}});
    ASSERT_TRUE(client.next("accepted"));
    EXPECT_EQ(client.next("tool")->value("status").toString(), QStringLiteral("start"));
    // The reply arrives in two pieces. Only their sum is compared, so the place where the text is
    // split is free to change.
    const QString first = client.next("delta")->value("text").toString();
    const QString second = client.next("delta")->value("text").toString();
    EXPECT_EQ(first + second, QStringLiteral("Done and dusted."));
    EXPECT_EQ(client.next("done")->value("text").toString(), QStringLiteral("Done and dusted."));
    const auto state = client.next("state");
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->value("busy").toBool());
    // The two messages are the text that was sent and the finished reply.
    EXPECT_EQ(state->value("messages").toArray().size(), 2);
}

// Selection happens over HTTP while its effect is observed on the socket, so the client is signed
// in before the first step and every step must produce a state frame.
TEST_F(AssistantSocketStandInTest, ASelectedSessionGoesLiveAndItsAssistantComesBackToIt) {
    service.macs().setDefaultAccount(tolm::devservice::MacStandIn::demoAccount());
    service.followSelectedSessions();
    tolm::HttpTransport transport{clock};
    // Returns just the HTTP status, so that the same call serves both the successful selections
    // and the 404 at the end.
    const auto select = [&](const QString& provider, const QString& sessionId) {
        tolm::HttpRequest request;
        request.method = "POST";
        request.url = QUrl(service.origin().toString() + QStringLiteral("/v1/mac/select"));
        request.setHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader("Content-Type", "application/json");
        request.body =
            QJsonDocument(
                QJsonObject{{"provider", provider}, {"deviceId", "demo-mac"}, {"sessionId", sessionId}})
                .toJson(QJsonDocument::Compact);
        return tolm::testing::runTask(transport.send(request)).status;
    };
    Client client;
    signIn(client);

    struct Step {
        const char* name;
        std::function<void()> act;
        const char* liveKey;
        const char* terminalSession;
    };
    // The live key is made of device, provider and session, as in demo-mac/codex/demo-codex-1. The
    // last step names only the provider and still lands on demo-codex-1, so the session chosen
    // earlier for Codex is remembered while Claude is live.
    const Step steps[] = {
        {"select a Codex session", [&] { EXPECT_EQ(select("codex", "demo-codex-1"), 200); },
         "demo-mac/codex/demo-codex-1", "demo-codex-1"},
        {"select a Claude session", [&] { EXPECT_EQ(select("claude", "demo-claude-1"), 200); },
         "demo-mac/claude/demo-claude-1", "demo-claude-1"},
        {"choose Codex again",
         [&] {
             client.send({{"type", "provider"}, {"provider", "codex"}});
         },
         "demo-mac/codex/demo-codex-1", "demo-codex-1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Reading one state per step keeps the queue in line with the steps; a frame left over
        // would be taken for the next step's answer.
        const auto state = client.next("state");
        ASSERT_TRUE(state);
        EXPECT_EQ(state->value("sessionId").toString(), QString::fromUtf8(step.liveKey));
        const QJsonObject terminal = state->value("terminal").toObject();
        EXPECT_TRUE(terminal.value("bound").toBool());
        EXPECT_TRUE(terminal.value("ready").toBool());
        EXPECT_EQ(terminal.value("sessionId").toString(), QString::fromUtf8(step.terminalSession));
    }
    // A session that is not listed is refused, and the live session stays as the last step left
    // it.
    EXPECT_EQ(select("codex", "not-listed"), 404);
    EXPECT_EQ(standIn().sessionKey(), QStringLiteral("demo-mac/codex/demo-codex-1"));
}

TEST_F(AssistantSocketStandInTest, HeldFramesWaitAndDroppedClientsGo) {
    standIn().holdFrames(QStringLiteral("state"));
    Client client;
    ASSERT_TRUE(client.open(url));
    client.send({{"type", "auth"}, {"token", token}});
    // Waiting for the held count shows that the state was produced and kept back. An empty client
    // queue alone could just mean that it had not arrived yet.
    ASSERT_TRUE(waitUntil([&] { return standIn().heldFrameCount() == 1; }));
    EXPECT_TRUE(client.frames.isEmpty());
    standIn().releaseHeldFrames();
    ASSERT_TRUE(client.next("state"));

    // Sent without any request from the client. It arrives because its type, delta, is not the one
    // being held.
    standIn().pushFrame({{"type", "delta"}, {"requestId", "r"}, {"text", "x"}});
    EXPECT_TRUE(client.next("delta"));
    standIn().dropConnections();
    EXPECT_TRUE(waitUntil([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(standIn().connectionCount(), 0);
}

TEST_F(AssistantSocketStandInTest, AFrameWhoseSenderIsDroppedWhileItArrivesIsNotHandled) {
    Client client;
    signIn(client);
    QObject::connect(&standIn(), &AssistantSocketStandIn::frameReceived, &standIn(),
                     [this](const QJsonObject& frame) {
                         if (frame.value("type") == QStringLiteral("send")) {
                             standIn().dropConnections();
                         }
                     });
    client.send(
        {{"type", "send"}, {"requestId", "r1"}, {"text", "go"}, {"sessionId", standIn().sessionKey()}});
    ASSERT_TRUE(waitUntil([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(standIn().receivedFrames(QStringLiteral("send")).size(), 1);
    EXPECT_FALSE(standIn().isBusy());
}

TEST_F(AssistantSocketStandInTest, APlainRequestIsToldToUpgrade) {
    QTcpSocket plain;
    // The request is written without waiting for the connection, because the socket buffers it
    // until the connection is made.
    plain.connectToHost(QHostAddress::LocalHost, service.server().port());
    plain.write("GET /v1/codex-demo/socket HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray answer;
    // An answer may come in several pieces, so they are gathered until the blank line that ends
    // the HTTP headers. The request has no upgrade headers, and status 426 tells the caller that
    // an upgrade is required.
    ASSERT_TRUE(waitUntil([&] {
        answer += plain.readAll();
        return answer.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 426"));
}

} // namespace
