#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Backend/QtWebSocketTransport.h"
#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using tolm::AssistantConnection;
using tolm::AssistantMessage;
using tolm::AssistantSocket;
using tolm::devservice::AssistantSocketStandIn;
using tolm::testing::waitUntil;

// There is nothing to await, so the task is already finished when it is returned and the socket
// gets its token without a delay.
QCoro::Task<QString> readyToken(QString token) {
    co_return token;
}

// The socket on QWebSocket against the stand-in over loopback; reconnect timers run in virtual time.
class AssistantSocketLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service has to run before the later steps, which ask it for a user, a session token
        // and its address.
        ASSERT_TRUE(service.start());
        tolm::devservice::StandInUser user;
        user.email = QStringLiteral("ada@tolm.test");
        const QString userId = service.auth().seedUser(user);
        token = service.auth().issueSession(userId).accessToken;
        socket = make(socketURL(AssistantSocketStandIn::path));
    }

    QUrl socketURL(const QString& path) const {
        QUrl url = service.origin();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(path);
        return url;
    }

    // One manual clock fills both clock parameters, so the socket's time and its timers move
    // together.
    std::unique_ptr<AssistantSocket> make(const QUrl& url) {
        return std::make_unique<AssistantSocket>(
            url, [this](bool) { return readyToken(token); }, clock, clock,
            tolm::QtWebSocketTransport::factory());
    }

    AssistantSocketStandIn& standIn() { return service.assistantSocket(); }
    const tolm::AssistantConversationState& state() const { return socket->state(); }
    bool connected() const { return state().connection == AssistantConnection::connected; }

    void connectLive() {
        socket->enable();
        ASSERT_TRUE(waitUntil([&] { return connected(); }));
    }

    // Members are destroyed in reverse order, so the socket goes before the service and the clock
    // it was built with.
    tolm::testing::ManualClock clock;
    tolm::devservice::DevService service{clock};
    QString token;
    std::unique_ptr<AssistantSocket> socket;
};

TEST_F(AssistantSocketLoopbackTest, AuthenticatesFirstAndFollowsTheLiveSession) {
    connectLive();
    ASSERT_FALSE(standIn().receivedFrames().isEmpty());
    EXPECT_EQ(standIn().receivedFrames().first(), (QJsonObject{{"type", "auth"}, {"token", token}}));
    EXPECT_EQ(state().sessionKey, standIn().sessionKey());
    EXPECT_TRUE(state().terminal.ready);
    EXPECT_TRUE(state().canSend());
    EXPECT_EQ(standIn().acceptedCount(), 1);
}

// Both waits are needed: the first shows that the token was accepted, the second that the state
// frame exists but is held back. Only then does "connecting" prove that an accepted token alone
// does not make the connection live.
TEST_F(AssistantSocketLoopbackTest, StaysConnectingUntilTheDelayedStateArrives) {
    standIn().holdFrames(QStringLiteral("state"));
    socket->enable();
    ASSERT_TRUE(waitUntil([&] { return standIn().acceptedCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return standIn().heldFrameCount() == 1; }));
    EXPECT_EQ(state().connection, AssistantConnection::connecting);
    EXPECT_FALSE(socket->send(QStringLiteral("too early")));
    standIn().releaseHeldFrames();
    EXPECT_TRUE(waitUntil([&] { return connected(); }));
}

// The wait also asks for an idle state, because the reply's line can appear while its text is
// still streaming. The sent text loses its outer spaces and line break, and its delivery mark is
// gone once the service has accepted it.
TEST_F(AssistantSocketLoopbackTest, ATaskGetsItsStreamedReply) {
    standIn().setScriptedReply(QStringLiteral("All tests pass."));
    connectLive();
    const auto requestId = socket->send(QStringLiteral("  run the tests \n"));
    ASSERT_TRUE(requestId);
    ASSERT_TRUE(waitUntil([&] { return state().messages.size() == 2 && !state().busy; }));
    EXPECT_EQ(state().messages.at(0).text, QStringLiteral("run the tests"));
    EXPECT_EQ(state().messages.at(0).delivery, std::nullopt);
    EXPECT_EQ(state().messages.at(1).role, AssistantMessage::Role::assistant);
    EXPECT_EQ(state().messages.at(1).text, QStringLiteral("All tests pass."));
    const auto sent = standIn().receivedFrames(QStringLiteral("send"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).value("requestId").toString(), *requestId);
    EXPECT_EQ(sent.at(0).value("sessionId").toString(), standIn().sessionKey());
}

TEST_F(AssistantSocketLoopbackTest, AWrittenTaskStaysSendingUntilTheServiceAcceptsIt) {
    connectLive();
    standIn().holdFrames(QStringLiteral("accepted"));
    // The text mixes characters of several UTF-8 lengths and is 30,008 UTF-16 units long, a large
    // frame that is still below the 32,000 limit for a task.
    const QString text = QString::fromUtf8("caf\u00e9 \U0001F600 ") + QString(30'000, u'x');
    ASSERT_TRUE(socket->send(text));
    ASSERT_TRUE(waitUntil([&] { return standIn().heldFrameCount() == 1; }));
    // Gives a finished write the chance to be handled, so that "sending" is seen to depend on the
    // service's acceptance and not on the write.
    QCoreApplication::processEvents();
    ASSERT_EQ(state().messages.size(), 1);
    EXPECT_EQ(state().messages.at(0).delivery, AssistantMessage::Delivery::sending);
    EXPECT_EQ(state().error, std::nullopt);
    EXPECT_TRUE(state().busy);
}

TEST_F(AssistantSocketLoopbackTest, ADecisionIsAnsweredAndACancelStopsTheTask) {
    standIn().setDecisions(
        QJsonArray{QJsonObject{{"id", "d1"},
                               {"kind", "command"},
                               {"title", "Run make"},
                               {"choices", QJsonArray{QJsonObject{{"id", "allow"}, {"label", "Allow"}}}}}});
    connectLive();
    ASSERT_EQ(state().decisions.size(), 1);
    ASSERT_TRUE(socket->answer(state().decisions.at(0), tolm::DecisionAnswer{std::nullopt, "allow"}));
    ASSERT_TRUE(waitUntil([&] { return state().decisions.isEmpty(); }));
    EXPECT_TRUE(state().answeringDecisions.isEmpty());
    EXPECT_EQ(standIn().receivedFrames(QStringLiteral("decision_response")).value(0).value("choice"),
              "allow");

    ASSERT_TRUE(socket->send(QStringLiteral("a long task")));
    ASSERT_TRUE(waitUntil([&] { return standIn().isBusy(); }));
    ASSERT_TRUE(socket->cancel());
    EXPECT_TRUE(waitUntil([&] { return !state().stopping && !state().busy; }));
    EXPECT_EQ(state().stopError, std::nullopt);
}

// No real half second passes: the timer is read as 500 and the clock is moved by exactly that. The
// attempts return to 0 because the new connection received its state.
TEST_F(AssistantSocketLoopbackTest, AServerDropReconnectsAfterHalfASecond) {
    connectLive();
    standIn().dropConnections();
    ASSERT_TRUE(waitUntil([&] { return state().connection == AssistantConnection::reconnecting; }));
    EXPECT_EQ(clock.nextTimerIn(), 500);
    clock.advance(500);
    ASSERT_TRUE(waitUntil([&] { return connected(); }));
    EXPECT_EQ(standIn().acceptedCount(), 2);
    EXPECT_EQ(socket->attempts(), 0);
}

TEST_F(AssistantSocketLoopbackTest, ARefusedTokenClosesAndTheNextTryGetsIn) {
    standIn().refuseTokens(1);
    socket->enable();
    ASSERT_TRUE(waitUntil([&] { return standIn().refusedCount() == 1 && clock.nextTimerIn() == 500; }));
    EXPECT_NE(state().connection, AssistantConnection::connected);
    clock.advance(500);
    EXPECT_TRUE(waitUntil([&] { return connected(); }));
}

TEST_F(AssistantSocketLoopbackTest, DisableTellsTheServiceItIsGoingAway) {
    connectLive();
    socket->disable();
    ASSERT_TRUE(waitUntil([&] { return !standIn().closeCodes().isEmpty(); }));
    EXPECT_EQ(standIn().closeCodes(), QList<int>{1001});
}

// The handler is connected after the first state, so it counts only the events of the reply. It
// disables the socket in the middle of delivery on the second one; the count must then stay at 2,
// the state must be back to its defaults and no timer may remain.
TEST_F(AssistantSocketLoopbackTest, AHandlerMayDisableTheSocketWhileAFrameIsDelivered) {
    standIn().setScriptedReply(QStringLiteral("Done."));
    connectLive();
    int seen = 0;
    QObject::connect(socket.get(), &AssistantSocket::eventReceived, [&] {
        if (++seen == 2) {
            socket->disable();
        }
    });
    ASSERT_TRUE(socket->send(QStringLiteral("go")));
    ASSERT_TRUE(waitUntil([&] { return !standIn().closeCodes().isEmpty(); }));
    EXPECT_EQ(standIn().closeCodes(), QList<int>{1001});
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(state(), tolm::AssistantConversationState());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(AssistantSocketLoopbackTest, AMessageOverTwoMebibytesEndsTheConnection) {
    connectLive();
    standIn().pushBinary(QByteArray(16, '\0'));
    // Each "x" is one byte in UTF-8, so this message is 2,097,153 bytes, one more than the limit.
    // The result is treated like any other drop, with a retry after 500.
    standIn().pushText(QString(AssistantSocket::maximumMessageBytes + 1, u'x'));
    ASSERT_TRUE(waitUntil([&] { return !connected(); }));
    EXPECT_EQ(clock.nextTimerIn(), 500);
}

// The redirect points at the real socket path, so following it would leave a request or an auth
// frame there. Both lists must stay empty, and the failed handshake only schedules the usual
// retry.
TEST_F(AssistantSocketLoopbackTest, ARedirectIsNotFollowedWithTheToken) {
    service.server().route("GET", QStringLiteral("/v1/moved"),
                           [](const tolm::devservice::ServerRequest&, tolm::devservice::ServerReply reply) {
                               reply.redirect(302, AssistantSocketStandIn::path.toUtf8());
                           });
    socket = make(socketURL(QStringLiteral("/v1/moved")));
    socket->enable();
    ASSERT_TRUE(waitUntil([&] { return clock.nextTimerIn() == 500; }));
    EXPECT_TRUE(standIn().receivedFrames().isEmpty());
    EXPECT_TRUE(service.receivedRequests(AssistantSocketStandIn::path).isEmpty());
}

} // namespace
