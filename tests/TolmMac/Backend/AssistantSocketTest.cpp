/*
 * Drives the assistant socket through a fake network and a manual clock, so that connecting,
 * back-off, timeouts and polling run step by step without real waiting. Enabling the socket asks
 * for a token, opens a transport and writes the auth frame; the test then decides whether that
 * write succeeds and which frames come in. A connection counts as live only after its first state
 * frame, which is why most tests begin with connectLive. The results are read from the
 * conversation state, the frames written, the events handed on and the timers still pending. The
 * last part replays lists of frames and compares the whole conversation they lead to.
 */
#include "TolmMac/Backend/AssistantSocket.h"

#include "TolmCore/Error.h"
#include "testsupport/Backend/FakeWebSocketTransport.h"
#include "testsupport/ManualClock.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using tolm::AssistantConnection;
using tolm::AssistantMessage;
using tolm::AssistantServerEvent;
using tolm::AssistantSocket;
using tolm::DecisionAnswer;
using tolm::FakeWebSocketNetwork;
using tolm::FakeWebSocketTransport;
using tolm::TerminalDecision;
using tolm::testing::ManualClock;

// No network is used; the fake transport only records this address.
const QUrl socketURL(QStringLiteral("wss://api.tolm.test/v1/codex-demo/socket"));

// With a delay of 0 the task finishes without suspending, so enable() has already opened the
// transport when it returns. A longer delay leaves time to disable the socket while its token is
// under way.
QCoro::Task<QString> tokenAfter(ManualClock* clock, qint64 delay, QString token) {
    if (delay > 0) {
        co_await tolm::sleepFor(*clock, delay);
    }
    co_return token;
}

QCoro::Task<QString> failingToken(std::exception_ptr failure) {
    std::rethrow_exception(failure);
    // Never reached, but the co_return makes this function a coroutine. The exception is therefore
    // stored in the task and appears when the task is awaited, not when the token function is
    // called.
    co_return QString();
}

// A decision answered by picking one of the listed choices: "allow" and "deny" are the only ids an
// answer may name.
QJsonObject commandDecision(const QString& id) {
    return {{"id", id},
            {"kind", "command"},
            {"title", "Run tests"},
            {"command", "make test"},
            {"choices", QJsonArray{QJsonObject{{"id", "allow"}, {"label", "Allow"}},
                                   QJsonObject{{"id", "deny"}, {"label", "Deny"}}}}};
}

// A decision without choices. It is answered with a list of texts for each question id, here "q1".
QJsonObject questionDecision(const QString& id) {
    return {
        {"id", id},
        {"kind", "question"},
        {"title", "A question"},
        {"questions", QJsonArray{QJsonObject{{"id", "q1"}, {"header", "Branch"}, {"question", "Which?"}}}}};
}

// Describes a state frame by its differences from an idle session named "session-1". The setters
// return the object itself, so they can be chained inside a call.
struct StateOptions {
    StateOptions() = default;
    StateOptions& inSession(const QString& key) {
        sessionId = key;
        return *this;
    }
    // Sets the busy flag and the request id together, so that a frame does not name a running
    // request while it claims to be idle.
    StateOptions& running(const QString& requestId) {
        busy = true;
        activeRequestId = requestId;
        return *this;
    }
    StateOptions& withMessages(const QJsonArray& lines) {
        messages = lines;
        return *this;
    }
    StateOptions& withDecisions(const QJsonArray& open) {
        decisions = open;
        return *this;
    }

    QString sessionId = QStringLiteral("session-1");
    bool busy = false;
    std::optional<QString> activeRequestId;
    QJsonArray messages;
    QJsonArray decisions;
};

// The selected provider is fixed to "codex", which is why the frames expected further down carry
// that name.
QJsonObject stateFrame(const StateOptions& options = StateOptions()) {
    QJsonObject frame{{"type", "state"},
                      {"sessionId", options.sessionId},
                      {"messages", options.messages},
                      {"selectedProvider", "codex"},
                      {"busy", options.busy},
                      {"terminal", QJsonObject{{"bound", false}, {"ready", true}}},
                      {"decisions", options.decisions}};
    // The key is left out when no request runs, rather than sent as null.
    if (options.activeRequestId) {
        frame.insert("activeRequestId", *options.activeRequestId);
    }
    return frame;
}

// Wraps the decision in a full state frame and decodes it, so that it is built in the same way as
// one received from the service. The result is a separate object from the one in the socket's
// state; answer() has to recognise it by its content.
TerminalDecision decisionOf(const QJsonObject& json) {
    AssistantServerEvent event = AssistantServerEvent::decode(
        AssistantSocket::json(stateFrame(StateOptions().withDecisions(QJsonArray{json}))),
        QDateTime::currentDateTimeUtc());
    return event.as<AssistantServerEvent::StatePayload>()->decisions.at(0);
}

class AssistantSocketTest : public ::testing::Test {
protected:
    AssistantSocketTest() { make(socketURL); }

    // Also called by a test that needs another address. The former socket is destroyed then, while
    // the clock, the network and the counters carry on.
    void make(const QUrl& url) {
        socket = std::make_unique<AssistantSocket>(
            url,
            [this](bool) -> QCoro::Task<QString> {
                // Each request gets a number, so "token-2" proves which of two requests a token
                // came from. Failures count too. The failure and the delay are read at the time of
                // the call, so a test can change them after the socket was made.
                ++tokenCalls;
                if (tokenFailure) {
                    return failingToken(tokenFailure);
                }
                return tokenAfter(&clock, tokenDelay, QStringLiteral("token-%1").arg(tokenCalls));
            },
            clock, clock, network.factory());
        // Counts announcements rather than changes, which lets a test show that an equal state is
        // not announced.
        QObject::connect(socket.get(), &AssistantSocket::stateChanged, [this] { ++notifications; });
        // Keeps what the socket hands on; frames that it skips do not show up here.
        QObject::connect(socket.get(), &AssistantSocket::eventReceived,
                         [this](const AssistantServerEvent& event) { events.append(event); });
    }

    // The newest transport, or null before the first one. It changes with each reconnection, so a
    // test that wants to look at an old connection has to keep the pointer before the next one
    // opens.
    FakeWebSocketTransport* connection() const { return network.latest(); }
    const tolm::AssistantConversationState& state() const { return socket->state(); }

    // Enabled, auth frame written, first state applied.
    void connectLive(const StateOptions& options = StateOptions()) {
        socket->enable();
        ASSERT_NE(connection(), nullptr);
        // The auth write is finished first, then the state comes in, which is the order a real
        // service would follow.
        connection()->completeNextSend(true);
        connection()->receiveFrame(stateFrame(options));
        ASSERT_EQ(state().connection, AssistantConnection::connected);
    }

    // Leaves out the auth frame, which is the first one on each connection. Only the newest
    // connection is looked at.
    QList<QJsonObject> framesAfterAuth() const { return connection()->sentFrames().mid(1); }

    // The socket is declared last and so destroyed first, before the clock and the network it was
    // built with.
    ManualClock clock;
    FakeWebSocketNetwork network;
    int tokenCalls = 0;
    qint64 tokenDelay = 0;
    std::exception_ptr tokenFailure;
    int notifications = 0;
    QList<AssistantServerEvent> events;
    std::unique_ptr<AssistantSocket> socket;
};

// Nothing but the auth frame may be written before the service answers. Enabling a second time
// changes nothing: there is still one connection and one token request.
TEST_F(AssistantSocketTest, FirstFrameIsAuthWithTheTokenAndNothingElse) {
    socket->enable();
    ASSERT_EQ(network.count(), 1);
    EXPECT_EQ(connection()->url(), socketURL);
    EXPECT_EQ(connection()->maximumMessageBytes(), 2'097'152);
    ASSERT_EQ(connection()->sentFrames().size(), 1);
    EXPECT_EQ(connection()->sentFrames().at(0), (QJsonObject{{"type", "auth"}, {"token", "token-1"}}));
    EXPECT_EQ(state().connection, AssistantConnection::connecting);

    socket->enable();
    EXPECT_EQ(network.count(), 1);
    EXPECT_EQ(tokenCalls, 1);
    EXPECT_EQ(socket->attempts(), 0);
}

// Two failures bring the attempts to 2, and the phase is "reconnecting" even while the third
// connection is open. Only the state frame sets the attempts back to 0. It is also the only event
// handed on, since the failed connections delivered none.
TEST_F(AssistantSocketTest, StateEventConnectsAndResetsTheAttempts) {
    socket->enable();
    connection()->fail();
    clock.advance(500);
    connection()->fail();
    clock.advance(1500);
    EXPECT_EQ(socket->attempts(), 2);
    EXPECT_EQ(state().connection, AssistantConnection::reconnecting);

    connection()->completeNextSend(true);
    connection()->receiveFrame(stateFrame());
    EXPECT_EQ(state().connection, AssistantConnection::connected);
    EXPECT_EQ(state().sessionKey, QStringLiteral("session-1"));
    EXPECT_EQ(socket->attempts(), 0);
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events.at(0).is<AssistantServerEvent::StatePayload>());

    // The next drop starts the back-off from its first step again.
    connection()->fail();
    EXPECT_EQ(clock.nextTimerIn(), 500);
}

// The waits grow from 500 to 60,000 and then stay there. From the fifth failure on, the wait
// itself is shown as offline, but the phase returns to reconnecting as soon as the next try
// begins.
TEST_F(AssistantSocketTest, BackOffOverFiveFailuresShowsOfflineDuringTheLongWait) {
    struct Step {
        qint64 wait;
        AssistantConnection phaseWhileWaiting;
    };
    const Step steps[] = {
        {500, AssistantConnection::reconnecting},  {1500, AssistantConnection::reconnecting},
        {4000, AssistantConnection::reconnecting}, {8000, AssistantConnection::reconnecting},
        {60000, AssistantConnection::offline},     {60000, AssistantConnection::offline}};
    socket->enable();
    int connections = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.wait);
        connection()->fail();
        EXPECT_TRUE(connection()->isFinished());
        EXPECT_EQ(clock.nextTimerIn(), step.wait);
        EXPECT_EQ(state().connection, step.phaseWhileWaiting);
        // One millisecond before the wait ends there must be no new connection; the last
        // millisecond opens it. After the first step, for example, 499 leaves the count at 1 and
        // 500 makes it 2.
        clock.advance(step.wait - 1);
        EXPECT_EQ(network.count(), connections);
        clock.advance(1);
        EXPECT_EQ(network.count(), ++connections);
        EXPECT_EQ(state().connection, AssistantConnection::reconnecting);
    }
}

// An error with its own sentence shows that sentence, another exception gets the general one, and
// a cancelled request shows none. All three still schedule a retry.
TEST_F(AssistantSocketTest, TokenFailureSchedulesARetryWithItsSentence) {
    struct Row {
        const char* name;
        std::exception_ptr failure;
        std::optional<QString> error;
    };
    const Row rows[] = {
        {"sentence", std::make_exception_ptr(tolm::Error(QStringLiteral("Sign in again."))),
         QStringLiteral("Sign in again.")},
        {"no sentence", std::make_exception_ptr(std::runtime_error("socket")),
         QStringLiteral("Could not reach Tolm. Tolm tries again soon.")},
        {"cancelled", std::make_exception_ptr(tolm::Cancelled()), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tokenFailure = row.failure;
        // Disabling in between resets the back-off, so each row waits 500 again; without it the
        // second row would wait 1500.
        socket->disable();
        socket->enable();
        EXPECT_EQ(state().connection, AssistantConnection::reconnecting);
        EXPECT_EQ(state().error, row.error);
        EXPECT_EQ(clock.nextTimerIn(), 500);
        // Without a token no transport is opened at all.
        EXPECT_EQ(network.count(), 0);
    }
    // The retry of the last row is still pending. It asks for a token again, gets one this time
    // and opens the first connection.
    tokenFailure = nullptr;
    clock.advance(500);
    EXPECT_EQ(network.count(), 1);
}

// Disabling has to remove the waiting timer and not only the connection. Two minutes, longer than
// the longest back-off step, then pass without a token request or a new transport.
TEST_F(AssistantSocketTest, DisableDuringAPendingRetryNeverConnects) {
    connectLive();
    FakeWebSocketTransport* first = connection();
    first->fail();
    ASSERT_EQ(clock.pendingTimers(), 1);

    socket->disable();
    EXPECT_EQ(state(), tolm::AssistantConversationState());
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(120'000);
    EXPECT_EQ(network.count(), 1);
    EXPECT_EQ(tokenCalls, 1);
}

// 1001 is the WebSocket code for going away. The pointer is kept so that a late frame can be
// delivered through the old connection, and that frame must not bring the state back to life.
TEST_F(AssistantSocketTest, DisableClosesTheLiveConnectionGoingAway) {
    connectLive();
    FakeWebSocketTransport* live = connection();
    socket->disable();
    EXPECT_EQ(live->closeCode(), 1001);
    EXPECT_EQ(state().connection, AssistantConnection::closed);
    // Whatever the old connection still delivers is ignored.
    live->receiveFrame(stateFrame());
    EXPECT_EQ(state().connection, AssistantConnection::closed);
}

// The first token is due at 1000. At 400 the socket is disabled and enabled again, so a second
// token is due at 1400. At 1000 the first one arrives and must open nothing, although the socket
// is enabled; at 1400 the connection opens with "token-2".
TEST_F(AssistantSocketTest, AStaleTicketsTokenIsIgnored) {
    tokenDelay = 1000;
    socket->enable();
    clock.advance(400);
    socket->disable();
    socket->enable();
    clock.advance(600);
    // The first token arrived for a ticket that is no longer current.
    EXPECT_EQ(network.count(), 0);
    clock.advance(400);
    ASSERT_EQ(network.count(), 1);
    EXPECT_EQ(connection()->sentFrames().at(0).value("token").toString(), QStringLiteral("token-2"));

    socket->disable();
    clock.advance(5000);
    EXPECT_EQ(network.count(), 1);
}

// The token request is not waited for by disable(), so its result still arrives. It must find the
// socket closed and leave it so.
TEST_F(AssistantSocketTest, LateTokenAfterDisableStartsNothing) {
    tokenDelay = 1000;
    socket->enable();
    socket->disable();
    clock.advance(1000);
    EXPECT_EQ(network.count(), 0);
    EXPECT_EQ(state().connection, AssistantConnection::closed);
}

// If the token cannot be written, the service will never send a state. The socket therefore closes
// the connection itself and starts the usual retry instead of waiting for the timeout.
TEST_F(AssistantSocketTest, AuthFrameThatCannotBeSentCountsAsADrop) {
    socket->enable();
    connection()->completeNextSend(false);
    EXPECT_EQ(state().connection, AssistantConnection::reconnecting);
    EXPECT_EQ(connection()->closeCode(), 1001);
    EXPECT_EQ(clock.nextTimerIn(), 500);
}

// The auth write is never completed here, so only the timer can end the attempt. One millisecond
// before the limit the connection is still open; at the limit it is closed with 1001 and counted
// as a drop.
TEST_F(AssistantSocketTest, AHandshakeThatNeverFinishesTimesOut) {
    socket->enable();
    clock.advance(AssistantSocket::openTimeoutMilliseconds - 1);
    EXPECT_FALSE(connection()->isFinished());
    clock.advance(1);
    EXPECT_EQ(connection()->closeCode(), 1001);
    EXPECT_EQ(state().connection, AssistantConnection::reconnecting);
}

// An answer under way is lost with its connection. Its mark has to go as well, or the decision
// would look as if it were still being answered after the reconnection.
TEST_F(AssistantSocketTest, ServerCloseClearsAnsweringMarksAndRetriesSoon) {
    connectLive(StateOptions().withDecisions(QJsonArray{commandDecision("d1")}));
    ASSERT_TRUE(socket->answer(decisionOf(commandDecision("d1")), DecisionAnswer{std::nullopt, "allow"}));
    ASSERT_TRUE(state().answeringDecisions.contains("d1"));
    connection()->fail();
    EXPECT_TRUE(state().answeringDecisions.isEmpty());
    EXPECT_EQ(state().connection, AssistantConnection::reconnecting);
    EXPECT_EQ(clock.nextTimerIn(), 500);
}

// Sending, answering and cancelling report the refusal through their result and leave the error
// empty. Changing the provider is checked by its error text instead. In both cases the auth frame
// stays the only frame written.
TEST_F(AssistantSocketTest, OperationsBeforeTheFirstStateRefuseQuietly) {
    socket->enable();
    connection()->completeNextSend(true);
    EXPECT_FALSE(socket->send(QStringLiteral("hello")));
    EXPECT_FALSE(socket->answer(decisionOf(commandDecision("d1")), DecisionAnswer{std::nullopt, "allow"}));
    EXPECT_FALSE(socket->cancel());
    EXPECT_EQ(state().error, std::nullopt);
    EXPECT_EQ(connection()->sentFrames().size(), 1);

    socket->setProvider(tolm::AssistantProvider::claude);
    EXPECT_EQ(state().error, QStringLiteral("Connecting to your assistants. Try again in a moment."));
    EXPECT_EQ(connection()->sentFrames().size(), 1);
}

// The text is trimmed first and measured afterwards: 32,000 characters with spaces and line breaks
// around them pass, while 32,001 without any are refused. White space alone, including the Unicode
// line separator, leaves nothing to send.
TEST_F(AssistantSocketTest, SendTrimsChecksTheLimitAndAddsTheOptimisticLine) {
    connectLive();
    EXPECT_FALSE(socket->send(QStringLiteral(" \n\t \u2028")));
    EXPECT_FALSE(socket->send(QString(32'001, u'x')));
    EXPECT_EQ(connection()->sentFrames().size(), 1);

    const QString longest(32'000, u'x');
    const auto requestId = socket->send(QStringLiteral("\n  ") + longest + QStringLiteral("  \n"));
    ASSERT_TRUE(requestId);
    // The id is a lower-case UUID without braces. The service repeats it in its events, so it ties
    // later frames to this line.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
            .match(*requestId)
            .hasMatch());
    const QJsonObject frame = framesAfterAuth().value(0);
    EXPECT_EQ(frame, (QJsonObject{{"type", "send"},
                                  {"requestId", *requestId},
                                  {"text", longest},
                                  {"provider", "codex"},
                                  {"sessionId", "session-1"}}));
    // The line appears, marked as sending, and the state turns busy before the service has
    // answered anything.
    ASSERT_EQ(state().messages.size(), 1);
    EXPECT_EQ(state().messages.at(0).requestId, requestId);
    EXPECT_EQ(state().messages.at(0).delivery, AssistantMessage::Delivery::sending);
    EXPECT_TRUE(state().busy);
}

// An open decision blocks new tasks even though the connection is live. The refusal writes no
// frame and sets no error.
TEST_F(AssistantSocketTest, SendRefusedWhenTheStateCannotSend) {
    connectLive(StateOptions().withDecisions(QJsonArray{commandDecision("d1")}));
    EXPECT_FALSE(socket->send(QStringLiteral("hello")));
    EXPECT_EQ(framesAfterAuth().size(), 0);
    EXPECT_EQ(state().error, std::nullopt);
}

// The request id is not one that this socket made, yet the prompt is added to the conversation and
// makes the state busy, so the running task blocks a local one. The time is in milliseconds since
// the epoch, a value too large for 32 bits but exact in a JSON number.
TEST_F(AssistantSocketTest, APromptAcceptedFromElsewhereBlocksASecondSend) {
    connectLive();
    connection()->receiveFrame(QJsonObject{{"type", "accepted"},
                                           {"requestId", "phone-1"},
                                           {"text", "from the phone"},
                                           {"at", 1'650'000'000'000.0}});
    ASSERT_EQ(state().messages.size(), 1);
    EXPECT_EQ(state().messages.at(0).at.toMSecsSinceEpoch(), 1'650'000'000'000);
    EXPECT_TRUE(state().busy);
    EXPECT_FALSE(socket->send(QStringLiteral("hello")));
    EXPECT_EQ(framesAfterAuth().size(), 0);
}

// The line stays in the list as failed, so the user can see what was not sent. Busy and the active
// request have to be cleared along with it, otherwise the second send would be refused.
TEST_F(AssistantSocketTest, ASendThatFailsMarksItsLineFailed) {
    connectLive();
    const auto requestId = socket->send(QStringLiteral("run the tests"));
    ASSERT_TRUE(requestId);
    connection()->completeNextSend(false);
    ASSERT_EQ(state().messages.size(), 1);
    EXPECT_EQ(state().messages.at(0).delivery, AssistantMessage::Delivery::failed);
    EXPECT_EQ(state().error, QStringLiteral("Could not send. Check your connection."));
    EXPECT_FALSE(state().busy);
    EXPECT_EQ(state().activeRequestId, std::nullopt);
    // The connection stays until receiving fails.
    EXPECT_EQ(state().connection, AssistantConnection::connected);
    EXPECT_TRUE(socket->send(QStringLiteral("again")));
}

// An answer is refused for a decision that is not open, for a choice that was not offered and for
// a decision that is already being answered. Refusals write no frame.
TEST_F(AssistantSocketTest, AnswerGuardsAndFrames) {
    connectLive(StateOptions().withDecisions(QJsonArray{commandDecision("d1"), questionDecision("d2")}));
    const TerminalDecision command = decisionOf(commandDecision("d1"));
    const TerminalDecision question = decisionOf(questionDecision("d2"));

    EXPECT_FALSE(socket->answer(decisionOf(commandDecision("other")), DecisionAnswer{std::nullopt, "allow"}));
    EXPECT_FALSE(socket->answer(command, DecisionAnswer{std::nullopt, "not offered"}));
    EXPECT_EQ(framesAfterAuth().size(), 0);

    // An old failure of the same decision is cleared by a new answer.
    connection()->receiveFrame({{"type", "decision_error"}, {"decisionId", "d1"}, {"message", "Nope."}});
    ASSERT_EQ(state().decisionErrors.value("d1"), QStringLiteral("Nope."));
    EXPECT_TRUE(socket->answer(command, DecisionAnswer{std::nullopt, "allow"}));
    EXPECT_TRUE(state().answeringDecisions.contains("d1"));
    EXPECT_FALSE(state().decisionErrors.contains("d1"));
    // The first answer is not confirmed yet, so a different one for the same decision must not
    // follow it.
    EXPECT_FALSE(socket->answer(command, DecisionAnswer{std::nullopt, "deny"}));

    // Marks are kept for each decision separately: "d2" can be answered while "d1" is still
    // waiting.
    EXPECT_TRUE(
        socket->answer(question, DecisionAnswer{QMap<QString, QStringList>{{"q1", {"main"}}}, std::nullopt}));
    const auto frames = framesAfterAuth();
    ASSERT_EQ(frames.size(), 2);
    // A choice is sent under "choice" and the texts for questions under "answers"; a frame carries
    // only the one that was given.
    EXPECT_EQ(frames.at(0), (QJsonObject{{"type", "decision_response"},
                                         {"provider", "codex"},
                                         {"sessionId", "session-1"},
                                         {"decisionId", "d1"},
                                         {"choice", "allow"}}));
    EXPECT_EQ(frames.at(1), (QJsonObject{{"type", "decision_response"},
                                         {"provider", "codex"},
                                         {"sessionId", "session-1"},
                                         {"decisionId", "d2"},
                                         {"answers", QJsonObject{{"q1", QJsonArray{"main"}}}}}));
}

// A failed write removes the answering mark and stores the error under the decision's id, not as
// the general error. Without the mark the same answer is accepted again.
TEST_F(AssistantSocketTest, AnAnswerThatFailsCanBeGivenAgain) {
    connectLive(StateOptions().withDecisions(QJsonArray{commandDecision("d1")}));
    const TerminalDecision command = decisionOf(commandDecision("d1"));
    ASSERT_TRUE(socket->answer(command, DecisionAnswer{std::nullopt, "allow"}));
    connection()->completeNextSend(false);
    EXPECT_FALSE(state().answeringDecisions.contains("d1"));
    EXPECT_EQ(state().decisionErrors.value("d1"), QStringLiteral("Could not send. Check your connection."));
    EXPECT_TRUE(socket->answer(command, DecisionAnswer{std::nullopt, "allow"}));
}

// The first state already selected "codex", so asking for it again writes nothing.
TEST_F(AssistantSocketTest, SetProviderSendsOnlyAChange) {
    connectLive();
    socket->setProvider(tolm::AssistantProvider::codex);
    EXPECT_EQ(framesAfterAuth().size(), 0);
    socket->setProvider(tolm::AssistantProvider::quib);
    EXPECT_EQ(framesAfterAuth(), (QList<QJsonObject>{{{"type", "provider"}, {"provider", "quib"}}}));
    EXPECT_EQ(state().error, std::nullopt);
}

// A stop can be asked for with no known request, and the frame then has no request id. A second
// stop is refused while the first is open. The states that follow end that stop, so the next one
// is allowed; it names "r2", the request running now, and not the earlier "r1".
TEST_F(AssistantSocketTest, CancelFramesCarryTheActiveRequestOnly) {
    connectLive();
    ASSERT_TRUE(socket->cancel());
    EXPECT_FALSE(socket->cancel());
    connection()->receiveFrame(stateFrame(StateOptions().running(QStringLiteral("r1"))));
    connection()->receiveFrame(stateFrame(StateOptions()));
    connection()->receiveFrame(stateFrame(StateOptions().running(QStringLiteral("r2"))));
    ASSERT_TRUE(socket->cancel());
    EXPECT_EQ(
        framesAfterAuth(),
        (QList<QJsonObject>{
            {{"type", "cancel"}, {"provider", "codex"}, {"sessionId", "session-1"}},
            {{"type", "cancel"}, {"provider", "codex"}, {"sessionId", "session-1"}, {"requestId", "r2"}}}));
}

// The limit is exactly 20,000 milliseconds: at 19,999 the state is still stopping. At the limit
// the stop is given up and a separate stop error is set.
TEST_F(AssistantSocketTest, AStopNotConfirmedWithinTwentySecondsSaysSo) {
    connectLive(StateOptions().running(QStringLiteral("r1")));
    ASSERT_TRUE(socket->cancel());
    EXPECT_TRUE(state().stopping);
    clock.advance(19'999);
    EXPECT_TRUE(state().stopping);
    clock.advance(1);
    EXPECT_FALSE(state().stopping);
    EXPECT_EQ(state().stopError, QStringLiteral("Stop was not confirmed. Check your Mac."));
}

// The timer has to go when the stop ends. Left running, it would report a stop as unconfirmed
// although the service had confirmed it.
TEST_F(AssistantSocketTest, AnEventThatEndsTheStopCancelsTheConfirmationTimer) {
    connectLive(StateOptions().running(QStringLiteral("r1")));
    ASSERT_TRUE(socket->cancel());
    connection()->receiveFrame({{"type", "done"}, {"requestId", "r1"}, {"text", "stopped"}});
    EXPECT_FALSE(state().stopping);
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(30'000);
    EXPECT_EQ(state().stopError, std::nullopt);
}

// Three kinds of input are skipped: binary data, text that is not JSON and a type in the wrong
// letter case, since "State" is not "state". They neither close the connection nor make it live,
// and they are not handed on.
TEST_F(AssistantSocketTest, BinaryAndUnreadableFramesAreSkipped) {
    socket->enable();
    connection()->completeNextSend(true);
    connection()->receiveBinary(QByteArray("\x01\x02", 2));
    connection()->receiveText(QStringLiteral("not json"));
    connection()->receiveFrame({{"type", "State"}});
    EXPECT_EQ(state().connection, AssistantConnection::connecting);
    EXPECT_TRUE(events.isEmpty());
    connection()->receiveFrame(stateFrame());
    EXPECT_EQ(state().connection, AssistantConnection::connected);
    EXPECT_EQ(events.size(), 1);
}

// States are compared by value before they are announced, so listeners do no work when nothing
// changed.
TEST_F(AssistantSocketTest, AssigningAnEqualStateNotifiesNobody) {
    connectLive();
    const int before = notifications;
    socket->setState(state());
    EXPECT_EQ(notifications, before);
    tolm::AssistantConversationState changed = state();
    changed.error = QStringLiteral("x");
    socket->setState(changed);
    EXPECT_EQ(notifications, before + 1);
}

// The refused send sets no error, the first provider change sets one, and the second sets the same
// text again. That is one real change and so one announcement.
TEST_F(AssistantSocketTest, ARefusedWriteAnnouncesItsErrorOnce) {
    socket->enable();
    const int before = notifications;
    EXPECT_EQ(socket->send(QStringLiteral("hello")), std::nullopt);
    socket->setProvider(tolm::AssistantProvider::codex); // not connected: the same error again
    socket->setProvider(tolm::AssistantProvider::codex);
    EXPECT_EQ(state().error, tolm::AssistantSocket::notConnectedMessage);
    EXPECT_EQ(notifications, before + 1);
}

// Unencrypted addresses pass only for the local machine. The whole host name has to match:
// "127.0.0.1.example.com" begins like a loopback address but is refused. A web scheme and a user
// name in the address are refused as well.
TEST_F(AssistantSocketTest, TheTokenGoesOnlyToAServiceAddress) {
    struct Row {
        const char* name;
        const char* url;
        bool allowed;
    };
    const Row rows[] = {
        {"secure", "wss://api.tolm.test/v1/codex-demo/socket", true},
        {"plain on loopback", "ws://127.0.0.1:8080/v1/codex-demo/socket", true},
        {"plain on localhost", "ws://localhost:8080/v1/codex-demo/socket", true},
        {"plain elsewhere", "ws://api.tolm.test/v1/codex-demo/socket", false},
        {"plain on a look-alike", "ws://127.0.0.1.example.com/v1/codex-demo/socket", false},
        {"web address", "https://api.tolm.test/v1/codex-demo/socket", false},
        {"with a user", "wss://me@api.tolm.test/v1/codex-demo/socket", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QUrl url(QString::fromLatin1(row.url));
        EXPECT_EQ(AssistantSocket::isAllowedAddress(url), row.allowed);
        if (row.allowed) {
            continue;
        }
        // The network and the counter are shared by all rows, so each refused row is compared with
        // the values just before it.
        const int before = network.count();
        const int calls = tokenCalls;
        make(url);
        socket->enable();
        EXPECT_EQ(network.count(), before);
        // The address is checked before the token is asked for. A refused address also gets no
        // retry, because waiting would not change it.
        EXPECT_EQ(tokenCalls, calls);
        EXPECT_EQ(state().connection, AssistantConnection::offline);
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

// Starts a wait without blocking the test, so that the clock can be advanced and frames delivered
// while it is running.
class WaitForSessionTest : public AssistantSocketTest {
protected:
    void start(const QString& key, qint64 timeout) {
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine, whereas captures would be gone with the temporary lambda at the end
        // of this statement, while the wait still runs.
        running = [](AssistantSocket* socket, QString key, qint64 timeout,
                     std::optional<bool>* result) -> QCoro::Task<> {
            *result = co_await socket->waitForSession(std::move(key), timeout);
        }(socket.get(), key, timeout, &result);
    }

    // Empty as long as the wait goes on, which is different from false, the answer after the
    // deadline.
    std::optional<bool> result;
    // Holds the task for as long as the test needs it.
    std::optional<QCoro::Task<>> running;
};

// The clock is not moved at all, so the session has to be checked before the first pause.
TEST_F(WaitForSessionTest, AnswersAtOnceWhenTheSessionIsLive) {
    connectLive();
    start(QStringLiteral("session-1"), 12'000);
    EXPECT_EQ(result, true);
}

// The state arrives between two polls, and advancing by 150 is enough for the next poll to notice
// it.
TEST_F(WaitForSessionTest, AnswersWithinAPollOfTheSessionArriving) {
    connectLive(StateOptions().inSession(QStringLiteral("other")));
    start(QStringLiteral("session-1"), 12'000);
    clock.advance(1000);
    EXPECT_EQ(result, std::nullopt);
    connection()->receiveFrame(stateFrame());
    clock.advance(150);
    EXPECT_EQ(result, true);
}

// The key alone is not proof of a session, because it stays in the state after a drop. The wait
// has to look at the connection too. Nothing is reported at 11,999; the answer is false once the
// deadline of 12,000 and one more poll have passed.
TEST_F(WaitForSessionTest, ASessionRememberedFromADroppedSocketIsNotLive) {
    connectLive();
    connection()->fail();
    clock.advance(500);
    start(QStringLiteral("session-1"), 12'000);
    // The reconnection is never answered; the old key is still in the state.
    ASSERT_EQ(state().sessionKey, QStringLiteral("session-1"));
    clock.advance(11'999);
    EXPECT_EQ(result, std::nullopt);
    clock.advance(150);
    EXPECT_EQ(result, false);
}

// A live connection to a different session does not count. The steps stop 100 before the deadline
// and 200 after it, which leaves room for the last poll.
TEST_F(WaitForSessionTest, AnotherSessionAnswersFalseAtTheDeadline) {
    connectLive(StateOptions().inSession(QStringLiteral("other")));
    start(QStringLiteral("session-1"), 12'000);
    clock.advance(11'900);
    EXPECT_EQ(result, std::nullopt);
    clock.advance(300);
    EXPECT_EQ(result, false);
}

// One conversation: the frames to deliver after the first state, and what must be left at the end.
// handedOn is the number of frames expected to come out as events, which is lower than the number
// delivered when one of them is skipped.
struct ReplayRow {
    const char* name;
    QList<QJsonObject> frames;
    int handedOn;
    bool busy;
    QStringList transcript;
    std::optional<QString> tool;
    std::optional<QString> error;
    // Lets GoogleTest print the row's name in its messages instead of the raw bytes of the struct.
    friend void PrintTo(const ReplayRow& row, std::ostream* out) { *out << row.name; }
};

// The base fixture takes no parameters, so the parameter interface is added here.
class ReplayTest : public AssistantSocketTest, public ::testing::WithParamInterface<ReplayRow> {};

TEST_P(ReplayTest, RecordedFramesGiveTheExpectedConversation) {
    const ReplayRow& row = GetParam();
    connectLive();
    // Removes the event of the first state, so that only the frames of the row are counted.
    events.clear();
    for (const QJsonObject& frame : row.frames) {
        connection()->receiveFrame(frame);
    }
    // Reduces each line to its role and text; ids, times and delivery marks are left out of the
    // comparison.
    QStringList transcript;
    for (const AssistantMessage& line : state().messages) {
        transcript.append(AssistantMessage::roleRawValue(line.role) + QStringLiteral(": ") + line.text);
    }
    EXPECT_EQ(transcript, row.transcript);
    EXPECT_EQ(events.size(), row.handedOn);
    EXPECT_EQ(state().busy, row.busy);
    EXPECT_EQ(state().tool, row.tool);
    EXPECT_EQ(state().error, row.error);
}

// In the first row the deltas give "Fixed the bug" and the final text replaces them, adding the
// full stop. In the second, a tool of another request is handed on but does not replace "read". In
// the third, four frames give three events because "mystery" is unknown; the state replaces the
// transcript but keeps the error, which was made from its code. The names become part of the test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReplayTest,
    ::testing::Values(
        ReplayRow{"streamed_reply",
                  {{{"type", "accepted"}, {"requestId", "r1"}, {"text", "fix it"}, {"at", 1000}},
                   {{"type", "tool"}, {"requestId", "r1"}, {"name", "shell"}, {"status", "start"}},
                   {{"type", "delta"}, {"requestId", "r1"}, {"text", "Fixed "}},
                   {{"type", "delta"}, {"requestId", "r1"}, {"text", "the bug"}},
                   {{"type", "done"}, {"requestId", "r1"}, {"text", "Fixed the bug."}, {"at", 2000}}},
                  5,
                  false,
                  {"user: fix it", "assistant: Fixed the bug."},
                  std::nullopt,
                  std::nullopt},
        ReplayRow{"running_tool",
                  {{{"type", "accepted"}, {"requestId", "r1"}, {"text", "look"}},
                   {{"type", "delta"}, {"requestId", "r1"}, {"text", "Looking"}},
                   {{"type", "tool"}, {"requestId", "r1"}, {"name", "read"}, {"status", "start"}},
                   {{"type", "tool"}, {"requestId", "other"}, {"name", "write"}, {"status", "start"}}},
                  4,
                  true,
                  {"user: look", "assistant: Looking"},
                  QStringLiteral("read"),
                  std::nullopt},
        ReplayRow{"failed_request_then_state",
                  {{{"type", "accepted"}, {"requestId", "r1"}, {"text", "deploy"}},
                   {{"type", "error"}, {"requestId", "r1"}, {"code", "mac_update_required"}},
                   QJsonObject{{"type", "mystery"}},
                   stateFrame(StateOptions().withMessages(QJsonArray{
                       QJsonObject{{"id", "m1"}, {"role", "assistant"}, {"text", "Hello"}}}))},
                  3,
                  false,
                  {"assistant: Hello"},
                  std::nullopt,
                  QStringLiteral("Update Tolm on your Mac to continue.")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
