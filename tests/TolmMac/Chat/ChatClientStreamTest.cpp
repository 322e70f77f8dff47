/*
 * Runs the client's send() against scripted event-stream replies and checks which events reach the
 * callback, in which order, and how the stream ends. Each test first gives the service a reply, a
 * failure or a hold, then starts send(), either to its end through runTask() or in the background
 * through drive() when it has to act mid-stream. The default callback appends to events, which
 * survives a failed send, so a test can check both the error and what was delivered before it. Two
 * parameterised suites repeat the same flow over tables of failing endings and of line ends.
 */
#include "ChatClientFixture.h"
#include "TolmCore/DecodingError.h"
#include "TolmCore/Error.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/HttpTransport.h"
#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/Gate.h"
#include "testsupport/ThrownBy.h"

#include <QJsonDocument>

#include <coroutine>

namespace {

using tolm::TolmChatEvent;
using tolm::devservice::ChatReplyScript;
using tolm::testing::Gate;
using tolm::testing::runTask;
using tolm::testing::thrownBy;
using tolm::testing::waitUntil;

// Holds the end of a send that runs in the background. drive() sets done last, so error is settled
// once done is true. It is held by reference and must outlive the task.
struct Outcome {
    bool done = false;
    std::exception_ptr error;
};

// Turns a failure into a value the test can look at after waiting, since a background task has no
// caller to throw to. The inner task is taken by value, so this coroutine's frame keeps it alive
// while it is suspended.
QCoro::Task<> drive(QCoro::Task<> task, Outcome& outcome) {
    try {
        co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
}

class ChatClientStreamTest : public tolm::testing::ChatClientFixture {
protected:
    // The callback stores the event and finishes without suspending, so it never holds the stream
    // back; a test that needs a slow reader passes its own callback.
    tolm::TolmChatServing::Receive collect() {
        return [this](TolmChatEvent event) -> QCoro::Task<> {
            events.append(event);
            co_return;
        };
    }
    // An event without a type becomes an empty string instead of being skipped, so positions here
    // match those in events.
    QStringList types() const {
        QStringList result;
        for (const auto& event : events) {
            result.append(event.type ? tolm::rawValue(*event.type) : QString());
        }
        return result;
    }
    // An empty receive stands for collect(), which lets a test write send({}, token) to pass a
    // stop token and keep the default callback.
    QCoro::Task<> send(tolm::TolmChatServing::Receive receive = {}, std::stop_token stop = {}) {
        return client->send(QString::fromLatin1(threadId), body, receive ? receive : collect(), stop);
    }
    // Sends and returns the sentence of the UserFacingError it fails with.
    QString failure() {
        // The placeholder makes an unexpected success fail the comparison with readable text
        // instead of dereferencing an empty error.
        const auto error = thrownBy<tolm::UserFacingError>(send());
        return error ? error->message() : QStringLiteral("(no error)");
    }

    // Shared by the tests that go through the send() helper. Posts are compared with its own
    // encode(), so they prove the body is sent unaltered, not that the encoding itself is right.
    tolm::TolmChatSend body{"a1b2c3d4-0000-4000-8000-000000000001",
                            "Hello",
                            std::nullopt,
                            "2026-12-17",
                            -210,
                            {"2026-12-17T01:30:00.000Z", "America/St_Johns", -210}};
    // Events in delivery order. Nothing clears it between two sends of one test.
    QList<TolmChatEvent> events;
};

// Of the script's lines, the comment, the bare event field and the blank line deliver nothing. The
// six data lines give five events, because reading ends at done and the delta after it is dropped.
// The event field does not rename the start that follows: the type comes from the JSON. No blank
// or several blanks after "data:" are both accepted.
TEST_F(ChatClientStreamTest, HandsEachEventOverAndStopsAtDone) {
    ChatReplyScript script;
    script.raw(": keep-alive")
        .raw("event: delta")
        .raw("")
        .event({{"type", "start"}})
        .raw(R"(data:{"type":"delta","text":"Hel"})")
        .raw(R"(data:   {"type":"delta","text":"lo"})")
        .event({{"type", "sources"}, {"items", QJsonArray{}}})
        .event({{"type", "done"}})
        .event({{"type", "delta"}, {"text", "never"}});
    service.chat().scriptReply(script);
    runTask(send());
    EXPECT_EQ(types(), (QStringList{"start", "delta", "delta", "sources", "done"}));
    EXPECT_EQ(events[1].text, QStringLiteral("Hel"));
    EXPECT_EQ(events[2].text, QStringLiteral("lo"));

    const auto posts = chatRequests();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].path, QStringLiteral("/v1/chat/threads/%1/messages").arg(threadId));
    EXPECT_EQ(posts[0].header("Accept"), QByteArray("text/event-stream"));
    EXPECT_EQ(posts[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(posts[0].body, body.encode());
}

// The client must await the callback before it reads on, so a slow receiver sets the pace and
// events cannot overtake each other.
TEST_F(ChatClientStreamTest, ReadsTheNextLineOnlyAfterTheCallbackFinished) {
    service.chat().scriptReply(ChatReplyScript::simple({"a", "b"}));
    Gate gate;
    int entered = 0;
    Outcome outcome;
    // Started in the background, because the test has to go on while the callback is suspended at
    // the gate.
    auto running =
        drive(send([&](TolmChatEvent event) -> QCoro::Task<> {
                  // Counted before the wait, whereas events grows after it; at the gate entered is
                  // 2 while events still holds start alone.
                  ++entered;
                  if (event.type == tolm::TolmChatEventType::delta && event.text == QStringLiteral("a")) {
                      co_await gate.wait();
                  }
                  events.append(event);
              }),
              outcome);
    // A waiter at the gate proves that the callback for "a" is suspended, so the count below is
    // taken at a known point.
    ASSERT_TRUE(waitUntil([&] { return bool(gate.waiter); }));
    // Every line has arrived by now; none is read while the callback is busy.
    waitUntil([] { return false; }, 100);
    // One call for start and one for "a"; a count of 3 would mean that "b" was read too early.
    EXPECT_EQ(entered, 2);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(types(), (QStringList{"start", "delta", "delta", "done"}));
}

// The first post carries "stale" and is refused, then the token source is asked again with true
// and answers "fresh".
TEST_F(ChatClientStreamTest, RepeatsThePostOnceWithAFreshToken) {
    service.chat().setAcceptedToken(QStringLiteral("fresh"));
    service.chat().scriptReply(ChatReplyScript::simple({"x"}));
    runTask(send());
    EXPECT_EQ(types(), (QStringList{"start", "delta", "done"}));
    EXPECT_EQ(tokenCalls, (QList<bool>{false, true}));
    // The service records the body of the accepted post alone, while the request log below holds
    // both attempts.
    ASSERT_EQ(service.chat().sentBodies().size(), 1);
    const auto posts = chatRequests();
    ASSERT_EQ(posts.size(), 2);
    // The repeat must carry the same bytes, so that both attempts are one and the same message.
    EXPECT_EQ(posts[0].body, posts[1].body);
}

// A refused stream takes neither code nor message from the reply body: both errors have no code,
// and "Resting." gives way to the general sentence. The other requests do use the body, so the two
// paths must not be merged blindly.
TEST_F(ChatClientStreamTest, FailedStreamsAreWordedByStatusAlone) {
    service.failNext(QStringLiteral("/v1/chat/threads/"), 403, R"({"error":{"code":"x","message":"y"}})");
    const auto refused = thrownBy<tolm::BackendError>(send());
    ASSERT_TRUE(refused) << "no error";
    EXPECT_EQ(*refused,
              tolm::BackendError(403, std::nullopt, QStringLiteral("This account cannot open this chat.")));
    service.failNext(QStringLiteral("/v1/chat/threads/"), 500,
                     R"({"error":{"code":"x","message":"Resting."}})");
    const auto failed = thrownBy<tolm::BackendError>(send());
    ASSERT_TRUE(failed) << "no error";
    EXPECT_EQ(*failed,
              tolm::BackendError(500, std::nullopt,
                                 QStringLiteral("Tolm could not complete that request. Try again.")));
}

// One failing reply, the sentence it must end with and the event types handed over before that.
// PrintTo lets the test framework print the name instead of the raw bytes of the row.
struct FailureRow {
    const char* name;
    ChatReplyScript script;
    QString sentence;
    QStringList delivered;
    friend void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }
};

// The base is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second ::testing::Test base.
class ChatClientStreamFailureTest : public ChatClientStreamTest,
                                    public ::testing::WithParamInterface<FailureRow> {};

// failure() runs the send to its end, so types() is complete when it is checked.
TEST_P(ChatClientStreamFailureTest, EndsWithTheSentenceAndKeepsWhatWasDelivered) {
    service.chat().scriptReply(GetParam().script);
    EXPECT_EQ(failure(), GetParam().sentence);
    EXPECT_EQ(types(), GetParam().delivered);
}

// Works on its own copy of the script, so a ready-made one can be passed in directly.
ChatReplyScript withType(ChatReplyScript script, const QByteArray& contentType) {
    script.contentType = contentType;
    return script;
}

const QString interrupted =
    QStringLiteral("The reply was interrupted. Refresh this chat before sending again.");

// An edit lane is refused before its start event is delivered, hence the empty list, while the
// lane "chat" passes. An error event is not delivered itself: its message becomes the sentence,
// and a missing one or one of mere white space, such as " \n", falls back to the general sentence.
// Running out of lines without done counts as interrupted. The last row has well-formed events and
// fails on its content type alone.
INSTANTIATE_TEST_SUITE_P(
    Endings, ChatClientStreamFailureTest,
    ::testing::Values(
        FailureRow{"editLane",
                   ChatReplyScript().event({{"type", "start"}, {"lane", "edit"}}).event({{"type", "done"}}),
                   "Open this reply in the Tolm phone app.",
                   {}},
        FailureRow{"errorWithoutMessage",
                   ChatReplyScript().event({{"type", "start"}}).event({{"type", "error"}}),
                   "Tolm could not finish this reply.",
                   {"start"}},
        FailureRow{
            "errorWithEmptyMessage",
            ChatReplyScript().event({{"type", "start"}}).event({{"type", "error"}, {"message", " \n"}}),
            "Tolm could not finish this reply.",
            {"start"}},
        FailureRow{
            "errorWithMessage",
            ChatReplyScript().event({{"type", "start"}}).event({{"type", "error"}, {"message", "Too long."}}),
            "Too long.",
            {"start"}},
        FailureRow{"endedWithoutDone",
                   ChatReplyScript().event({{"type", "start"}, {"lane", "chat"}}).event({{"type", "delta"}}),
                   interrupted,
                   {"start", "delta"}},
        FailureRow{"notAnEventStream",
                   withType(ChatReplyScript::simple({"a"}), "application/json"),
                   "Tolm returned an unreadable reply. Refresh this chat.",
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The pause keeps the connection open after the third event, so the cut falls at a known place.
TEST_F(ChatClientStreamTest, ABodyThatBreaksOffEndsTheStreamAfterWhatArrived) {
    service.chat().scriptReply(ChatReplyScript()
                                   .event({{"type", "start"}})
                                   .event({{"type", "delta"}, {"text", "a"}})
                                   .event({{"type", "delta"}, {"text", "b"}})
                                   .pause());
    Outcome outcome;
    auto running = drive(send(), outcome);
    // Waiting for all three events before the cut makes the delivered list the same on each run.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    service.chat().cutReply();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error);
    // Whether the end of a cut chunked body is seen as lost or as over depends on when it is read.
    try {
        // Rethrown to tell the two permitted errors apart; one of another type leaves the test
        // body and fails it.
        std::rethrow_exception(outcome.error);
    } catch (const tolm::BackendError& error) {
        EXPECT_EQ(error, tolm::BackendError(0, "network", "Could not reach Tolm. Check your connection."));
    } catch (const tolm::UserFacingError& error) {
        EXPECT_EQ(error.message(), interrupted);
    }
    EXPECT_EQ(types(), (QStringList{"start", "delta", "delta"}));
}

struct LineEndRow {
    const char* name;
    QByteArray lineEnd;
    bool byteOrderMark;
    friend void PrintTo(const LineEndRow& row, std::ostream* out) { *out << row.name; }
};

class ChatClientStreamLineEndTest : public ChatClientStreamTest,
                                    public ::testing::WithParamInterface<LineEndRow> {};

// The comment and the blank line must be skipped under each kind of line end, just as between
// ordinary events.
TEST_P(ChatClientStreamLineEndTest, ReadsEveryEventWhateverTheLineEndsAndALeadingByteOrderMark) {
    ChatReplyScript script;
    if (GetParam().byteOrderMark) {
        // These three bytes precede the first "data:". Left in place they would hide the field
        // name, and the start event would be lost.
        script.bytes("\xEF\xBB\xBF");
    }
    script.event({{"type", "start"}})
        .raw(": comment")
        .raw("")
        .event({{"type", "delta"}, {"text", "Hel"}})
        .event({{"type", "delta"}, {"text", "lo"}})
        .event({{"type", "done"}});
    script.lineEnd = GetParam().lineEnd;
    service.chat().scriptReply(script);
    runTask(send());
    EXPECT_EQ(types(), (QStringList{"start", "delta", "delta", "done"}));
}

// A reader that splits at "\n" alone would take the whole "\r" reply for one line. The last row
// joins the mark with "\r", so both rules have to hold at once.
INSTANTIATE_TEST_SUITE_P(Rows, ChatClientStreamLineEndTest,
                         ::testing::Values(LineEndRow{"LineFeed", "\n", false},
                                           LineEndRow{"CarriageReturnLineFeed", "\r\n", false},
                                           LineEndRow{"CarriageReturn", "\r", false},
                                           LineEndRow{"ByteOrderMarkThenLineFeed", "\n", true},
                                           LineEndRow{"ByteOrderMarkThenCarriageReturn", "\r", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The media type is compared without regard to case, and what follows the semicolon is ignored.
TEST_F(ChatClientStreamTest, AcceptsAContentTypeWithParameters) {
    service.chat().scriptReply(withType(ChatReplyScript::simple({"a"}), "Text/Event-Stream; charset=utf-8"));
    runTask(send());
    EXPECT_EQ(types(), (QStringList{"start", "delta", "done"}));
}

// Broken JSON ends the stream at once: the done after it is not reached, and the start before it
// stays delivered.
TEST_F(ChatClientStreamTest, DataLineThatIsNotAnEventEndsTheStream) {
    service.chat().scriptReply(
        ChatReplyScript().event({{"type", "start"}}).raw("data: {not json").event({{"type", "done"}}));
    EXPECT_THROW(runTask(send()), tolm::DecodingError);
    EXPECT_EQ(types(), (QStringList{"start"}));
}

// The stop arrives while the client waits for more bytes, so it has to end a pending read, not
// just be noticed between two events.
TEST_F(ChatClientStreamTest, CancellationMidStreamStopsReading) {
    service.chat().scriptReply(ChatReplyScript()
                                   .event({{"type", "start"}})
                                   .event({{"type", "delta"}, {"text", "a"}})
                                   .pause()
                                   .event({{"type", "delta"}, {"text", "b"}})
                                   .event({{"type", "done"}}));
    std::stop_source stop;
    Outcome outcome;
    auto running = drive(send({}, stop.get_token()), outcome);
    // Both conditions are needed: two events show that the client has caught up, and the pause
    // shows that the rest is still unsent.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2 && service.chat().isReplyPaused(); }));
    stop.request_stop();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_THROW(std::rethrow_exception(outcome.error), tolm::Cancelled);
    // Sent after the task has ended; the short wait gives a late "b" time to show up in events if
    // something were still reading.
    service.chat().resumeReply();
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(types(), (QStringList{"start", "delta"}));
}

// The service holds the request, so the client has no status or headers yet when the stop comes.
TEST_F(ChatClientStreamTest, StopBeforeTheReplyHeadEndsAtOnce) {
    service.holdNext(QStringLiteral("/v1/chat/"));
    std::stop_source stop;
    Outcome outcome;
    auto running = drive(send({}, stop.get_token()), outcome);
    // A held request is already under way, so this covers a stop in flight, not one made before
    // sending.
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    stop.request_stop();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_THROW(std::rethrow_exception(outcome.error), tolm::Cancelled);
    EXPECT_TRUE(events.isEmpty());
    // Released after the checks, so the end seen above cannot have come from a reply.
    service.releaseHeld();
}

} // namespace
