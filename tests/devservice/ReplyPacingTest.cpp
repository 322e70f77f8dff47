/*
 * Checks that a DevService spreads its scripted replies over time, for a chat reply streamed over
 * HTTP and for an assistant reply sent over a WebSocket. The first part of a reply comes at once,
 * and each later step waits for a timer on the pacing clock. The tests advance that clock by one
 * pause at a time and compare what arrives, so nothing depends on real delays. The number of
 * pending timers shows whether more of a reply is still to come.
 */
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace {

using tolm::testing::ManualClock;
using tolm::testing::runTask;
using tolm::testing::waitUntil;

// Used both to set the pacing and to advance the clock, so one advance releases exactly one step.
constexpr qint64 pause = 200;

// The stand-in on loopback with its replies paced by a clock of their own, so that the transport's timers
// never count among the pacing ones.
class ReplyPacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.paceReplies(pacing, pause);
    }

    ManualClock clock;
    ManualClock pacing;
    tolm::devservice::DevService service{clock};
};

TEST_F(ReplyPacingTest, AChatReplyIsWrittenOneLineAPauseApart) {
    service.chat().scriptReply(tolm::devservice::ChatReplyScript::simple({"Hel", "lo"}));
    tolm::HttpTransport transport(clock);
    tolm::HttpRequest request;
    request.method = "POST";
    request.url = service.origin().resolved(QUrl(QStringLiteral("/v1/chat/threads/t1/messages")));
    request.headers = {{"Authorization", "Bearer token"}, {"Content-Type", "application/json"}};
    request.body = R"({"text":"hi","clientMessageId":"c1"})";
    auto stream = runTask(transport.open(request));
    ASSERT_EQ(stream->status(), 200);

    // Arrives without any advance of the pacing clock.
    EXPECT_EQ(runTask(stream->readLine()), QByteArray(R"(data: {"type":"start"})"));
    EXPECT_EQ(pacing.pendingTimers(), 1) << "the rest waits";
    // QJsonObject writes its keys in alphabetical order, which is why "text" stands before "type".
    for (const char* expected : {R"(data: {"text":"Hel","type":"delta"})",
                                 R"(data: {"text":"lo","type":"delta"})", R"(data: {"type":"done"})"}) {
        // The read starts before the clock moves, so it is already waiting when the line is
        // released.
        auto next = stream->readLine();
        pacing.advance(pause);
        EXPECT_EQ(runTask(std::move(next)), QByteArray(expected));
    }
    // The stream ends together with its last line; no further pause is needed.
    EXPECT_EQ(runTask(stream->readLine()), std::nullopt);
    EXPECT_EQ(pacing.pendingTimers(), 0);
}

TEST_F(ReplyPacingTest, AnAssistantReplyComesFrameByFrameAndACancelDropsTheRest) {
    tolm::devservice::StandInUser user;
    user.email = QStringLiteral("ada@tolm.test");
    const QString token = service.auth().issueSession(service.auth().seedUser(user)).accessToken;
    tolm::devservice::AssistantSocketStandIn& standIn = service.assistantSocket();
    standIn.setScriptedReply(QStringLiteral("Done and dusted."));
    QUrl url = service.origin();
    // The socket uses the same host and port as HTTP; only the scheme and the path change.
    url.setScheme(QStringLiteral("ws"));
    url.setPath(tolm::devservice::AssistantSocketStandIn::path);
    QWebSocket socket;
    QStringList types;
    QString text;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& received) {
        const QJsonObject frame = QJsonDocument::fromJson(received.toUtf8()).object();
        types.append(frame.value("type").toString());
        // Only delta frames add to the text, so the joined pieces can be compared with the whole
        // scripted reply.
        text += frame.value("type") == QStringLiteral("delta") ? frame.value("text").toString() : QString();
    });
    const auto send = [&socket](const QJsonObject& frame) {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    };
    socket.open(url);
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    send({{"type", "auth"}, {"token", token}});
    // The token has to be accepted before a task is sent, and the single state frame is the sign
    // of that.
    ASSERT_TRUE(waitUntil([&] { return types == QStringList{"state"}; }));

    const auto task = [&](const QString& id) {
        send({{"type", "send"}, {"requestId", id}, {"text", "go"}, {"sessionId", standIn.sessionKey()}});
    };
    task(QStringLiteral("r1"));
    // The count includes the earlier state frame; accepted and the first tool frame follow without
    // a pause.
    ASSERT_TRUE(waitUntil([&] { return types.size() == 3; }));
    EXPECT_EQ(types, (QStringList{"state", "accepted", "tool"}));
    EXPECT_EQ(pacing.pendingTimers(), 1);
    EXPECT_TRUE(standIn.isBusy());
    // Four advances, one step each. The last brings two frames, since done and the closing state
    // are sent together.
    for (const QStringList& expected :
         {QStringList{"delta"}, QStringList{"tool"}, QStringList{"delta"}, QStringList{"done", "state"}}) {
        // Taken before the advance, so that mid() below returns just the frames this step added.
        const qsizetype before = types.size();
        pacing.advance(pause);
        ASSERT_TRUE(waitUntil([&] { return types.size() == before + expected.size(); }));
        EXPECT_EQ(types.mid(before), expected);
    }
    EXPECT_EQ(text, QStringLiteral("Done and dusted."));
    EXPECT_FALSE(standIn.isBusy());

    // Starts the count afresh: accepted and tool make two, and the answer to the cancel makes
    // three.
    types.clear();
    task(QStringLiteral("r2"));
    ASSERT_TRUE(waitUntil([&] { return types.size() == 2; }));
    send({{"type", "cancel"}, {"requestId", "r2"}});
    ASSERT_TRUE(waitUntil([&] { return types.size() == 3; }));
    EXPECT_EQ(types, (QStringList{"accepted", "tool", "state"}));
    EXPECT_FALSE(standIn.isBusy());
    // The timer for the next frame must go with the cancel; left pending, it would send a frame of
    // r2 later.
    EXPECT_EQ(pacing.pendingTimers(), 0) << "nothing more of the cancelled reply is sent";
}

} // namespace
