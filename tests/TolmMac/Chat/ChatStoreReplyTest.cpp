/*
 * Plays chat replies by hand against a service double that records each call. A send leaves a
 * SendCall on which the test delivers events and then finishes or fails the reply; the reloads
 * that follow wait as message and thread calls until the test answers them. After sendHello the
 * store shows m1, m2 and the pending "hello", and opening the chat has used message call 0, so the
 * reload after the reply is message call 1. Checks follow deliveries directly, which relies on the
 * store handling each event before deliver() returns.
 */
#include "ChatStoreFixture.h"
#include "TolmCore/UuidText.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/HttpTransport.h"
#include "TolmMac/Support/UserFacingError.h"

namespace {

using namespace tolm::testing;
using tolm::BackendError;
using tolm::TolmChatEvent;
using tolm::TolmChatMessage;
using tolm::TolmComputerTaskReference;
using tolm::UserFacingError;

// Types are given by their wire names, so a test can also pass one made up, such as
// "something_new". Fields other than the type stay unset.
TolmChatEvent event(const QString& type) {
    TolmChatEvent result;
    result.type = tolm::fromRawValue<tolm::TolmChatEventType>(type);
    return result;
}

// The assistant id comes first, then the user id. Either may be missing, in which case the store
// makes its own reply id or leaves the user message pending.
TolmChatEvent start(std::optional<QString> assistant, std::optional<QString> user) {
    TolmChatEvent result = event("start");
    result.assistantMessageId = std::move(assistant);
    result.userMessageId = std::move(user);
    return result;
}

TolmChatEvent delta(const QString& text) {
    TolmChatEvent result = event("delta");
    result.text = text;
    return result;
}

// A missing label and an empty one are separate cases, so the label is optional instead of
// defaulting to an empty string.
TolmChatEvent status(std::optional<QString> label, std::optional<QString> toolCall = std::nullopt,
                     std::optional<TolmComputerTaskReference> activity = std::nullopt) {
    TolmChatEvent result = event("status");
    result.label = std::move(label);
    result.toolCallId = std::move(toolCall);
    result.activity = std::move(activity);
    return result;
}

TolmComputerTaskReference task(const QString& provider, const QString& taskId) {
    return TolmComputerTaskReference{"computer_task", taskId, provider};
}

const QString taskOne = "11111111-2222-4333-8444-555555555555";
const QString taskTwo = "11111111-2222-4333-8444-666666666666";

class Replying : public ChatStoreTest {
protected:
    // Opens chat A with two stored messages and sends "hello".
    std::shared_ptr<SendCall> sendHello() {
        // The count check ties this helper to the first send of a test. The returned pointer is
        // shared, so a test can go on delivering events after the store has let go of the call.
        signIn();
        open(threadA, messageRange(1, 2));
        store.setDraft("hello");
        store.send();
        EXPECT_EQ(service->sendCalls.size(), 1);
        return service->sendCalls.last();
    }

    // The pointer leads into the store's list and is null when no message has the id. Find the
    // message again after events that may change the list; an id swap also makes the old id
    // unfindable.
    const TolmChatMessage* find(const QString& id) const {
        for (const TolmChatMessage& message : store.messages()) {
            if (message.id == id) {
                return &message;
            }
        }
        return nullptr;
    }
};

TEST_F(Replying, SendBuildsTheBodyAndEmptiesTheComposer) {
    signIn();
    store.setTimeZoneSource([] { return QTimeZone(14 * 3600); });
    // 23:30 UTC on 14 December plus the 14 hours set above is 13:30 on 15 December. The body must
    // therefore carry the local day 2026-12-15 and an offset of 14 * 60 = 840 minutes, while
    // capturedAt stays in UTC on the 14th.
    clock.setWallTime(QDateTime(QDate(2026, 12, 14), QTime(23, 30), QTimeZone::utc()).toMSecsSinceEpoch());
    // A draft of white space alone counts as empty; with an attachment present the store supplies
    // a sentence of its own as the text.
    store.setDraft(" \n ");
    const auto attachment = textAttachment("notes.txt");
    store.addAttachments({tolm::TolmChatAttachmentSource::image("x")}, store.selection());
    preparer->batches.at(0).succeed({attachment});
    settle();
    // The id is read before sending, so the check below shows that the send stayed in the chat
    // that was open.
    const QString chat = store.selectedID();
    store.send();

    ASSERT_EQ(service->sendCalls.size(), 1);
    const auto& call = *service->sendCalls.at(0);
    EXPECT_EQ(call.thread, chat);
    EXPECT_EQ(call.body.text, "Please review these attachments.");
    EXPECT_EQ(call.body.attachments, QList<tolm::TolmChatAttachment>{attachment});
    EXPECT_EQ(call.body.clientDay, "2026-12-15");
    EXPECT_EQ(call.body.tzOffsetMinutes, 840);
    EXPECT_EQ(call.body.temporalContext.capturedAt, "2026-12-14T23:30:00.000Z");
    EXPECT_TRUE(tolm::UuidText::isValid(call.body.clientMessageId));
    EXPECT_EQ(call.body.clientMessageId, call.body.clientMessageId.toLower());

    ASSERT_EQ(store.messages().size(), 1);
    const TolmChatMessage& optimistic = store.messages().at(0);
    // The message shown at once uses the client id as its own id until the service names one. The
    // largest possible seq ranks it behind stored messages.
    EXPECT_EQ(optimistic.id, call.body.clientMessageId);
    EXPECT_EQ(optimistic.clientMessageId, call.body.clientMessageId);
    EXPECT_EQ(optimistic.seq, std::numeric_limits<qint64>::max());
    EXPECT_EQ(optimistic.role, tolm::TolmChatRole::user);
    EXPECT_EQ(optimistic.status, tolm::TolmChatStatus::pending);
    EXPECT_EQ(optimistic.content.text, "Please review these attachments.");
    EXPECT_EQ(optimistic.content.attachments, QList<tolm::TolmChatAttachment>{attachment});

    EXPECT_TRUE(store.draft().isEmpty());
    EXPECT_TRUE(store.attachments().isEmpty());
    EXPECT_FALSE(store.attachmentError());
    EXPECT_TRUE(store.sending());
    EXPECT_FALSE(store.canSend());
    EXPECT_EQ(store.title(), "Please review these attachments.");

    // The sent chat's saved draft is gone: leaving and coming back shows an empty composer.
    service->sendCalls.at(0)->finishReply();
    service->messageCalls.at(0)->resolve({});
    store.newChat();
    // The selection is not run to its end: the composer must be empty at once, while the history
    // is still on its way.
    auto back = store.select(chatThread(chat));
    EXPECT_TRUE(store.draft().isEmpty());
}

TEST_F(Replying, StartSwapsTheUserMessageIdAndAddsAPlaceholder) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), QString("user-1")));
    const TolmChatMessage* user = find("user-1");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->status, tolm::TolmChatStatus::complete);
    // The id changes to the service's, but the client id stays, so the message can still be traced
    // to the body that was sent.
    EXPECT_EQ(user->clientMessageId, call->body.clientMessageId);
    const TolmChatMessage* reply = find("reply-1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->role, tolm::TolmChatRole::assistant);
    EXPECT_EQ(reply->status, tolm::TolmChatStatus::streaming);
    EXPECT_EQ(reply->seq, std::numeric_limits<qint64>::max());
    EXPECT_EQ(store.messages().last().id, "reply-1");
}

TEST_F(Replying, StartWithoutIdsMakesItsOwnAndLeavesTheUserMessagePending) {
    auto call = sendHello();
    call->deliver(start(std::nullopt, std::nullopt));
    // Index 2 is "hello", after m1 and m2. Without a user id in the event nothing confirms it, so
    // it stays pending although the reply has begun.
    EXPECT_EQ(store.messages().at(2).status, tolm::TolmChatStatus::pending);
    const TolmChatMessage& reply = store.messages().last();
    EXPECT_TRUE(tolm::UuidText::isValid(reply.id));
    EXPECT_EQ(reply.id, reply.id.toLower());
    // Deltas name no message, so the store must remember the reply id it made up in order to place
    // this text.
    call->deliver(delta("works"));
    EXPECT_EQ(store.messages().last().content.text, "works");
}

TEST_F(Replying, EventsBuildTheReply) {
    auto call = sendHello();
    // Text has no reply to go to before the start event and is dropped, while a status label
    // already takes effect. The count stays at three.
    call->deliver(delta("ignored before start"));
    call->deliver(status(QString("Searching")));
    EXPECT_EQ(store.activity(), "Searching");
    EXPECT_EQ(store.messages().size(), 3);

    call->deliver(start(QString("reply-1"), QString("user-1")));
    call->deliver(delta("Hel"));
    call->deliver(delta("lo"));
    // A delta without text adds nothing, and the empty label after it leaves the last label in
    // place.
    call->deliver(event("delta"));
    call->deliver(status(QString("")));
    EXPECT_EQ(store.activity(), "Searching");

    // The first activity for a tool call wins: the second event for call-1 does not replace
    // taskOne. call-2 adds an entry and call-3, having no activity, adds none, which makes two.
    // Events without a label leave "Working" standing.
    call->deliver(status(QString("Working"), QString("call-1"), task("codex", taskOne)));
    call->deliver(status(std::nullopt, QString("call-1"), task("claude", taskTwo)));
    call->deliver(status(std::nullopt, QString("call-2"), task("claude", taskTwo)));
    call->deliver(status(std::nullopt, QString("call-3")));
    EXPECT_EQ(store.activity(), "Working");

    TolmChatEvent sources = event("sources");
    sources.items = QList<tolm::TolmChatSource>{{"https://example.com", QString("Example")}};
    call->deliver(sources);
    const TolmChatMessage* reply = find("reply-1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->content.text, "Hello");
    ASSERT_EQ(reply->content.toolCalls.size(), 2);
    EXPECT_EQ(reply->content.toolCalls.at(0).activity, task("codex", taskOne));
    EXPECT_EQ(reply->content.toolCalls.at(1).id, "call-2");
    EXPECT_EQ(reply->content.sources.size(), 1);
    EXPECT_FALSE(reply->content.phoneDetails);

    // A sources event replaces the list instead of adding to it, so one without items empties it.
    // The unknown type after it changes nothing and does not end the reply.
    call->deliver(event("sources"));
    call->deliver(event("something_new"));
    reply = find("reply-1");
    EXPECT_TRUE(reply->content.sources.isEmpty());
    EXPECT_EQ(reply->status, tolm::TolmChatStatus::streaming);

    call->deliver(event("done"));
    reply = find("reply-1");
    EXPECT_EQ(reply->status, tolm::TolmChatStatus::complete);
    EXPECT_FALSE(reply->content.phoneDetails);
}

// One event type, with or without needs, and whether it must mark the reply as having details for
// the phone.
struct PhoneRow {
    const char* name;
    QString type;
    bool needs;
    bool phoneDetails;
    friend void PrintTo(const PhoneRow& row, std::ostream* out) { *out << row.name; }
};

class PhoneDetails : public Replying, public ::testing::WithParamInterface<PhoneRow> {};

TEST_P(PhoneDetails, MarkTheReply) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), std::nullopt));
    TolmChatEvent phone = event(GetParam().type);
    if (GetParam().needs) {
        // An empty value is enough, because the presence of needs is what counts and not its
        // content.
        phone.needs = TolmChatEvent::PhoneNeed{};
    }
    call->deliver(phone);
    EXPECT_EQ(find("reply-1")->content.phoneDetails, GetParam().phoneDetails);
}

// The first five types mark the reply by themselves, "done" does so only with needs, and needs on
// a delta is ignored. The spellings differ in style, memoryApproval beside answer_actions, and
// must be kept as they are.
INSTANTIATE_TEST_SUITE_P(Events, PhoneDetails,
                         ::testing::Values(PhoneRow{"ConnectionCards", "connection_cards", false, true},
                                           PhoneRow{"MemoryApproval", "memoryApproval", false, true},
                                           PhoneRow{"Actions", "actions", false, true},
                                           PhoneRow{"Website", "website", false, true},
                                           PhoneRow{"AnswerActions", "answer_actions", false, true},
                                           PhoneRow{"DoneWithNeeds", "done", true, true},
                                           PhoneRow{"DoneWithoutNeeds", "done", false, false},
                                           PhoneRow{"OtherTypeWithNeeds", "delta", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A streamed piece costs what the piece costs: the history is not copied and only the reply is named.
TEST_F(Replying, AStreamedPieceChangesTheReplyWhereItIsAndNamesIt) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), QString("user-1")));
    // Listening begins after the start event, since adding the placeholder changes the list itself
    // and would be counted too.
    const auto heard = announcements();
    QStringList changed;
    QObject::connect(&store, &tolm::TolmChatStore::messageChanged,
                     [&changed](const QString& id) { changed.append(id); });
    // Only the address is kept. Holding a copy of the QList would share its data and force the
    // store's next write to move to a new buffer, failing the check by the test's own doing.
    const TolmChatMessage* history = store.messages().constData();
    const quint64 revision = store.messagesRevision();

    call->deliver(delta("Hel"));
    call->deliver(delta("lo"));
    call->deliver(status(std::nullopt, QString("call-1"), task("codex", taskOne)));
    EXPECT_EQ(store.messages().constData(), history);
    EXPECT_EQ(store.messagesRevision(), revision);
    EXPECT_FALSE(heard->contains("messages"));
    // Three events give three signals, each naming the reply; the tool call counts as a change
    // just like text.
    EXPECT_EQ(changed, (QStringList{"reply-1", "reply-1", "reply-1"}));
    EXPECT_EQ(find("reply-1")->content.text, "Hello");

    // The end of the reply changes its status, which readers of the whole history look for.
    call->deliver(event("done"));
    EXPECT_TRUE(heard->contains("messages"));
    EXPECT_GT(store.messagesRevision(), revision);
}

TEST_F(Replying, NullNeedsReadFromTheWireMarksPhoneDetails) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), std::nullopt));
    // The event is decoded from a stream line because the case lies in the decoding: a needs key
    // holding null must count as present, whereas a "done" with no such key leaves the reply
    // unmarked.
    const auto done = TolmChatEvent::decodeLine(u"data: {\"type\":\"done\",\"needs\":null}");
    ASSERT_TRUE(done);
    call->deliver(*done);
    EXPECT_TRUE(find("reply-1")->content.phoneDetails);
}

TEST_F(Replying, ASecondStartAddsASecondPlaceholderAndEventsGoToTheFirstMatch) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), std::nullopt));
    call->deliver(start(QString("reply-1"), std::nullopt));
    call->deliver(delta("x"));
    // m1, m2, "hello" and two placeholders with the same id make five. The delta goes to the first
    // match, index 3, and index 4 stays empty.
    ASSERT_EQ(store.messages().size(), 5);
    EXPECT_EQ(store.messages().at(3).content.text, "x");
    EXPECT_EQ(store.messages().at(4).content.text, "");
}

TEST_F(Replying, FinishedReplyReloadsHistoryThenThreads) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), QString("user-1")));
    call->deliver(delta("answer"));
    call->deliver(event("done"));
    call->finishReply();
    EXPECT_FALSE(store.sending());
    EXPECT_FALSE(store.canRetry());
    EXPECT_FALSE(store.error());
    // The second message call is the reload. The thread list is not asked for until that reload
    // has been answered, as the count after resolving shows.
    ASSERT_EQ(service->messageCalls.size(), 2);
    EXPECT_TRUE(service->threadCalls.isEmpty());
    QList<TolmChatMessage> page = messageRange(1, 2);
    page.append(chatMessage("user-1", 3, "user", "hello"));
    page.append(chatMessage("reply-1", 4, "assistant", "answer"));
    // The page carries the ids given in the start event, so its messages take the place of the
    // live ones instead of standing beside them.
    service->messageCalls.at(1)->resolve(page);
    EXPECT_EQ(idsOf(store.messages()), (QStringList{"m1", "m2", "user-1", "reply-1"}));
    EXPECT_EQ(service->threadCalls.size(), 1);
}

// One failure and the text it must show. An exception pointer lets errors of different types share
// a table.
struct FailureRow {
    const char* name;
    std::exception_ptr error;
    QString text;
    friend void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }
};

class ReplyFailure : public Replying, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(ReplyFailure, ShowsItsTextAndKeepsTheBodyForRetry) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), QString("user-1")));
    call->deliver(delta("partial"));
    call->fail(GetParam().error);
    EXPECT_EQ(store.error(), GetParam().text);
    EXPECT_FALSE(store.sending());
    EXPECT_TRUE(store.canRetry());
    // The failure takes away none of the text already received, and the history is still reloaded
    // to learn what the service saved.
    EXPECT_EQ(find("reply-1")->content.text, "partial");
    EXPECT_EQ(service->messageCalls.size(), 2);
}

// The text comes from the exception itself, whether it is a UserFacingError or a BackendError, and
// whether the status is 403 or the 0 used here for network trouble.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReplyFailure,
    ::testing::Values(
        FailureRow{"Interrupted",
                   std::make_exception_ptr(
                       UserFacingError("The reply was interrupted. Refresh this chat before sending again.")),
                   "The reply was interrupted. Refresh this chat before sending again."},
        FailureRow{
            "Forbidden",
            std::make_exception_ptr(BackendError(403, std::nullopt, "This account cannot open this chat.")),
            "This account cannot open this chat."},
        FailureRow{"TimedOut",
                   std::make_exception_ptr(BackendError(
                       0, "network", "Tolm stopped responding. Refresh this chat before trying again.")),
                   "Tolm stopped responding. Refresh this chat before trying again."},
        FailureRow{"ConnectionLost",
                   std::make_exception_ptr(BackendError(0, "network",
                                                        "Could not reach Tolm. Check your connection.")),
                   "Could not reach Tolm. Check your connection."},
        FailureRow{"BadThreadId", std::make_exception_ptr(UserFacingError("This chat could not be opened.")),
                   "This chat could not be opened."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Replying, RetryReusesTheBodyAndAddsNoSecondMessage) {
    auto call = sendHello();
    call->fail(UserFacingError("Tolm could not finish this reply."));
    // The reloaded page lacks "hello". The store must keep it all the same, along with the reply's
    // error, because the service has not confirmed it.
    service->messageCalls.at(1)->resolve(messageRange(1, 2));
    EXPECT_EQ(store.error(), QString("Tolm could not finish this reply."));
    ASSERT_EQ(store.messages().size(), 3);

    store.retry();
    ASSERT_EQ(service->sendCalls.size(), 2);
    // The whole body is compared, not just the client id, so the day and time recorded at the
    // first send are repeated too.
    EXPECT_EQ(service->sendCalls.at(1)->body, call->body);
    EXPECT_TRUE(store.sending());
    EXPECT_FALSE(store.error());
    EXPECT_EQ(store.messages().size(), 3);

    // The start of the second attempt confirms the message where it stands, at index 2, instead of
    // adding another.
    service->sendCalls.at(1)->deliver(start(QString("reply-2"), QString("user-1")));
    EXPECT_EQ(store.messages().at(2).id, "user-1");
    EXPECT_EQ(store.messages().at(2).status, tolm::TolmChatStatus::complete);
}

TEST_F(Replying, RetryWhileTheReplyRunsStartsNoSecondSend) {
    auto call = sendHello();
    call->fail(UserFacingError("Tolm could not finish this reply."));
    service->messageCalls.at(1)->resolve(messageRange(1, 2));
    ASSERT_TRUE(store.canRetry());

    store.retry();
    ASSERT_EQ(service->sendCalls.size(), 2);
    EXPECT_FALSE(store.canRetry());
    // Called although canRetry() is false: retry() has to refuse by itself and not lean on its
    // caller. It is tried again below once the reply has started.
    store.retry();
    ASSERT_EQ(service->sendCalls.size(), 2);
    service->sendCalls.at(1)->deliver(start(QString("reply-2"), QString("user-1")));
    store.retry();
    ASSERT_EQ(service->sendCalls.size(), 2);
    EXPECT_FALSE(service->sendCalls.at(1)->cancelled());
    EXPECT_TRUE(store.sending());

    service->sendCalls.at(1)->finishReply();
    service->messageCalls.last()->resolve(messageRange(1, 4));
    // Answers the thread reloads still open, so that the last retry is refused because nothing is
    // left to send and not because work is running.
    for (const auto& threads : service->threadCalls) {
        if (!threads->finished()) {
            threads->resolve(tolm::TolmChatPage{{chatThread(threadA)}, std::nullopt});
        }
    }
    store.retry();
    EXPECT_EQ(service->sendCalls.size(), 2) << "nothing is left to retry after a finished reply";
}

TEST_F(Replying, StopAfterTheReplyStartedEndsIt) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), QString("user-1")));
    call->deliver(delta("par"));
    store.stop();
    EXPECT_TRUE(call->cancelled());
    EXPECT_FALSE(store.sending());
    EXPECT_EQ(store.error(), QString("Reply stopped. Refresh to check the saved response."));
    EXPECT_EQ(find("reply-1")->status, tolm::TolmChatStatus::interrupted);
    // The start event confirmed the message, so stopping leaves nothing to send again. Compare the
    // next test, where the stop comes before the start.
    EXPECT_FALSE(store.canRetry());

    // Events already on their way can arrive after the stop. None may add text, complete the
    // reply, replace the notice or start a reload.
    call->deliver(delta("tial"));
    call->deliver(event("done"));
    call->fail(tolm::Cancelled());
    EXPECT_EQ(find("reply-1")->content.text, "par");
    EXPECT_EQ(find("reply-1")->status, tolm::TolmChatStatus::interrupted);
    EXPECT_EQ(store.error(), QString("Reply stopped. Refresh to check the saved response."));
    EXPECT_EQ(service->messageCalls.size(), 1);
    EXPECT_TRUE(service->threadCalls.isEmpty());

    store.retry();
    EXPECT_EQ(service->sendCalls.size(), 1);
    // With no reply running, a second stop leaves the notice as it was.
    store.stop();
    EXPECT_EQ(store.error(), QString("Reply stopped. Refresh to check the saved response."));
}

TEST_F(Replying, StopBeforeTheServiceAnsweredKeepsTheMessageForRetry) {
    auto call = sendHello();
    store.stop();
    const QString clientID = call->body.clientMessageId;
    ASSERT_TRUE(find(clientID));
    EXPECT_EQ(find(clientID)->content.text, "hello");
    EXPECT_TRUE(store.canRetry());

    // A reload keeps the message the service has not confirmed.
    auto reloading = store.refreshMessages(false);
    // The page holds only m1 and m2, so "hello" survives because it is unconfirmed, and a
    // successful reload does not clear the stop notice.
    service->messageCalls.at(1)->resolve(messageRange(1, 2));
    EXPECT_TRUE(find(clientID));
    EXPECT_EQ(store.error(), QString("Reply stopped. Refresh to check the saved response."));

    store.retry();
    ASSERT_EQ(service->sendCalls.size(), 2);
    EXPECT_EQ(service->sendCalls.at(1)->body.clientMessageId, clientID);
    EXPECT_EQ(store.messages().size(), 3);
}

TEST_F(Replying, FirstMessageOfANewChatSurvivesAChatTheServiceNeverCreated) {
    signIn();
    store.setDraft("my first words");
    store.send();
    const QString clientID = service->sendCalls.at(0)->body.clientMessageId;
    service->sendCalls.at(0)->fail(BackendError(429, std::nullopt, "Too many messages. Try again shortly."));
    ASSERT_EQ(service->messageCalls.size(), 1);
    // A 404 here means that the chat was never created, not that it vanished. The unsent message
    // therefore stays, the history counts as ready, and the error is still the one from the send.
    service->messageCalls.at(0)->fail(BackendError(404, std::nullopt, "This chat no longer exists."));

    ASSERT_TRUE(find(clientID));
    EXPECT_EQ(find(clientID)->content.text, "my first words");
    EXPECT_TRUE(store.historyReady());
    EXPECT_EQ(store.error(), QString("Too many messages. Try again shortly."));
    EXPECT_TRUE(store.canRetry());

    store.retry();
    EXPECT_EQ(service->sendCalls.at(1)->body.clientMessageId, clientID);
}

TEST_F(Replying, AFailedReloadAfterAFailedReplyKeepsTheReplyText) {
    auto call = sendHello();
    call->fail(UserFacingError("Tolm could not finish this reply."));
    // When both the reply and the reload fail, the reply's error stays, as it tells the user what
    // became of the message.
    service->messageCalls.at(1)->fail(BackendError(500, std::nullopt, "Tolm is having trouble."));
    EXPECT_EQ(store.error(), QString("Tolm could not finish this reply."));
    EXPECT_EQ(store.messages().size(), 3);
}

TEST_F(Replying, AVanishedChatStillEmptiesAfterAFailedReply) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), QString("user-1")));
    call->fail(UserFacingError("Tolm could not finish this reply."));
    // The start event showed that the service knew this chat, so a 410 means it is gone: its
    // messages and the body kept for retry go with it, and this error replaces the reply's.
    service->messageCalls.at(1)->fail(BackendError(410, std::nullopt, "This chat was deleted."));
    EXPECT_EQ(store.error(), QString("This chat was deleted."));
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_FALSE(store.canRetry());
}

TEST_F(Replying, AnAccountResetDuringAReplyAppliesNothingMore) {
    auto call = sendHello();
    call->deliver(start(QString("reply-1"), QString("user-1")));
    store.reset(QString("user-2"));
    EXPECT_TRUE(call->cancelled());
    // Late events belong to the previous account. They must neither show up for the new one nor
    // start a reload, so the single message call is still the one from opening the chat.
    call->deliver(delta("late"));
    call->fail(UserFacingError("Tolm could not finish this reply."));
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_FALSE(store.error());
    EXPECT_FALSE(store.sending());
    EXPECT_EQ(service->messageCalls.size(), 1);
    EXPECT_TRUE(service->threadCalls.isEmpty());
}

TEST_F(Replying, AStoreThatIsGoneReceivesNothing) {
    auto call = sendHello();
    // A second store on the same service and clock. It is made with new so that the test can
    // destroy it while its reply is still running.
    auto* doomed = new tolm::TolmChatStore(service, clock);
    doomed->reset(QString("user-1"));
    doomed->setDraft("hello");
    doomed->send();
    auto orphan = service->sendCalls.last();
    delete doomed;
    EXPECT_TRUE(orphan->cancelled());
    // The store is already destroyed, so these deliveries must not reach it. The one message call
    // counted below comes from sendHello opening chat A.
    orphan->deliver(start(QString("reply"), std::nullopt));
    orphan->finishReply();
    EXPECT_EQ(service->messageCalls.size(), 1);
}

} // namespace
