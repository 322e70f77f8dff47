/*
 * Pins how the store loads and merges threads and messages, and which of its values follow from
 * them. The fake service keeps each request open until the test resolves or fails it, and it can
 * answer even a cancelled one, which is how late results for an old chat or account are played.
 * Calls are numbered by arrival, so opening a chat takes message call 0 and the next reload takes
 * call 1. Later tests cover titles, send and attach limits, drafts per chat and change signals.
 */
#include "ChatStoreFixture.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/HttpTransport.h"
#include "TolmMac/Support/UserFacingError.h"

namespace {

using namespace tolm::testing;
using tolm::BackendError;
using tolm::TolmChatMessage;
using tolm::TolmChatPage;
using tolm::TolmChatThread;

using ChatStoreState = ChatStoreTest;

TEST_F(ChatStoreState, FreshStoreIsAnEmptyNewChatThatNobodyCanUse) {
    EXPECT_EQ(store.selectedID().size(), 36);
    EXPECT_EQ(store.selectedID(), store.selectedID().toLower());
    EXPECT_TRUE(tolm::UuidText::isValid(store.selectedID()));
    EXPECT_TRUE(store.historyReady());
    EXPECT_EQ(store.title(), "New chat");
    EXPECT_EQ(store.activity(), "Thinking…");
    // The draft is filled so that a missing user, and not empty text, has to be what blocks
    // sending.
    store.setDraft("hello");
    EXPECT_FALSE(store.canSend());
    EXPECT_FALSE(store.canAttach());

    auto refreshing = store.refreshThreads(false);
    EXPECT_TRUE(refreshing.isReady());
    EXPECT_TRUE(service->threadCalls.isEmpty());
    // Without a user a search throws instead of returning an empty page, so a caller cannot
    // mistake it for a search without matches.
    EXPECT_THROW(runTask(store.searchThreads("cats", std::nullopt)), tolm::Cancelled);
    EXPECT_TRUE(service->searchCalls.isEmpty());
}

TEST_F(ChatStoreState, ResetDropsALatePageAndForgetsEverything) {
    signIn();
    open(threadA, messageRange(1, 3));
    store.setDraft("unsent");
    const QString before = store.selectedID();
    auto refreshing = store.refreshThreads(false);
    ASSERT_EQ(service->threadCalls.size(), 1);
    EXPECT_TRUE(store.loadingThreads());

    store.reset(QString("user-2"));
    EXPECT_TRUE(service->threadCalls.at(0)->cancelled());
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_TRUE(store.draft().isEmpty());
    EXPECT_FALSE(store.loadingThreads());
    EXPECT_NE(store.selectedID(), before);

    // The service answers although the call was cancelled. Neither the threads nor the cursor may
    // reach the second user's list.
    service->threadCalls.at(0)->resolve(TolmChatPage{{chatThread(threadA)}, QString("next")});
    EXPECT_TRUE(refreshing.isReady());
    EXPECT_TRUE(store.threads().isEmpty());
    EXPECT_FALSE(store.nextCursor());
    EXPECT_FALSE(store.loadingThreads());
}

TEST_F(ChatStoreState, CancelledLoadsLeaveNoFailureText) {
    signIn();
    // Left open across the chat changes below and answered only after the reset.
    auto refreshing = store.refreshThreads(false);
    open(threadA, messageRange(1, 3));
    auto reloading = store.refreshMessages(false);
    ASSERT_EQ(service->messageCalls.size(), 2);

    store.newChat();
    // A real server error and not a cancellation, so it stays silent only because its chat is no
    // longer open.
    service->messageCalls.at(1)->fail(BackendError(500, std::nullopt, "Tolm is having trouble."));
    EXPECT_FALSE(store.error());

    store.reset(QString("user-1"));
    // The reset cancelled the list request, and its cancellation must not show up as a list error
    // even though the same user is signed in again.
    service->threadCalls.at(0)->fail(tolm::Cancelled());
    EXPECT_FALSE(store.listError());
    EXPECT_FALSE(store.loadingThreads());
}

TEST_F(ChatStoreState, HistoryForAChatLeftBehindIsDropped) {
    signIn();
    auto first = store.select(chatThread(threadA));
    auto second = store.select(chatThread(threadB));
    ASSERT_EQ(service->messageCalls.size(), 2);
    EXPECT_TRUE(service->messageCalls.at(0)->cancelled());
    EXPECT_EQ(service->messageCalls.at(1)->thread, threadB);
    EXPECT_TRUE(store.loadingMessages());

    // Answers the first chat's request while the second is still loading. Messages from it would
    // appear under the wrong chat.
    service->messageCalls.at(0)->resolve(messageRange(1, 2));
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_FALSE(store.historyReady());

    // Only the answer for the selected chat fills the transcript and ends the loading state.
    service->messageCalls.at(1)->resolve({chatMessage("b1", 1)});
    EXPECT_EQ(idsOf(store.messages()), QStringList{"b1"});
    EXPECT_TRUE(store.historyReady());
    EXPECT_FALSE(store.loadingMessages());
}

// A way for an abandoned history request to fail. The error is an exception pointer because the
// rows hold different exception types.
struct LateFailureRow {
    const char* name;
    std::exception_ptr error;
    friend void PrintTo(const LateFailureRow& row, std::ostream* out) { *out << row.name; }
};

class LateHistoryFailure : public ChatStoreTest, public ::testing::WithParamInterface<LateFailureRow> {};

TEST_P(LateHistoryFailure, LeavesTheNextChatLoading) {
    signIn();
    auto first = store.select(chatThread(threadA));
    auto second = store.select(chatThread(threadB));
    ASSERT_EQ(service->messageCalls.size(), 2);
    ASSERT_TRUE(service->messageCalls.at(0)->cancelled());

    // The second chat must not notice this failure. Were it applied, it could end the loading
    // state early or show an error that belongs to the first chat.
    service->messageCalls.at(0)->fail(GetParam().error);
    EXPECT_TRUE(store.loadingMessages());
    EXPECT_FALSE(store.historyReady());
    EXPECT_FALSE(store.error());
    EXPECT_EQ(store.selectedID(), threadB);

    service->messageCalls.at(1)->resolve({chatMessage("b1", 1)});
    EXPECT_EQ(idsOf(store.messages()), QStringList{"b1"});
    EXPECT_TRUE(store.historyReady());
    EXPECT_FALSE(store.loadingMessages());
}

// The 404 row matters most: for the open chat that status empties the transcript and blocks
// sending, so here it must not be taken for the second chat's own failure.
INSTANTIATE_TEST_SUITE_P(
    Failures, LateHistoryFailure,
    ::testing::Values(
        LateFailureRow{"Cancelled", std::make_exception_ptr(tolm::Cancelled())},
        LateFailureRow{"ServerError",
                       std::make_exception_ptr(BackendError(500, std::nullopt, "Tolm is having trouble."))},
        LateFailureRow{"Gone",
                       std::make_exception_ptr(BackendError(404, std::nullopt, "This chat is gone."))},
        LateFailureRow{
            "ConnectionLost",
            std::make_exception_ptr(tolm::HttpTransportError(tolm::HttpTransportError::Kind::connection))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatStoreState, HistoryArrivingAfterAReplyStartedIsDropped) {
    signIn();
    open(threadA, messageRange(1, 2));
    // Left unanswered, so that the reply starts while a reload is under way.
    auto reloading = store.refreshMessages(false);
    ASSERT_EQ(service->messageCalls.size(), 2);
    store.setDraft("question");
    store.send();
    EXPECT_TRUE(service->messageCalls.at(1)->cancelled());
    EXPECT_FALSE(store.loadingMessages());

    service->messageCalls.at(1)->resolve(messageRange(1, 5));
    // Two messages from history plus the question just sent make three. Applying the late page
    // would bring in messages up to number 5.
    EXPECT_EQ(store.messages().size(), 3);
    EXPECT_EQ(store.messages().last().status, tolm::TolmChatStatus::pending);
}

TEST_F(ChatStoreState, RefreshesAreSkippedNotQueued) {
    signIn();
    auto first = store.refreshThreads(false);
    auto second = store.refreshThreads(false);
    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(service->threadCalls.size(), 1);
    // The page has no cursor, so the list is complete and the request for more below has nothing
    // to ask for.
    service->threadCalls.at(0)->resolve(TolmChatPage{{chatThread(threadA)}, std::nullopt});

    auto more = store.refreshThreads(true);
    EXPECT_TRUE(more.isReady());
    EXPECT_EQ(service->threadCalls.size(), 1);

    // The selected chat is still the local new one, which the service has no history for, so no
    // request is made.
    auto local = store.refreshMessages(false);
    EXPECT_TRUE(local.isReady());
    EXPECT_TRUE(service->messageCalls.isEmpty());
}

TEST_F(ChatStoreState, NextThreadPagesAppendOnlyNewThreads) {
    signIn();
    auto first = store.refreshThreads(false);
    // The cursor from this page has to come back unchanged in the request for the next one.
    service->threadCalls.at(0)->resolve(TolmChatPage{{chatThread("t1"), chatThread("t2")}, QString("c2")});
    auto more = store.refreshThreads(true);
    ASSERT_EQ(service->threadCalls.size(), 2);
    EXPECT_EQ(service->threadCalls.at(1)->cursor, QString("c2"));
    // Thread t2 appears again with a new title, as can happen when the list shifts between two
    // pages.
    service->threadCalls.at(1)->resolve(
        TolmChatPage{{chatThread("t2", "renamed"), chatThread("t3")}, std::nullopt});
    ASSERT_EQ(store.threads().size(), 3);
    // The copy that was listed first wins, so the repeated thread keeps its missing title and its
    // place, and only t3 is added.
    EXPECT_EQ(store.threads().at(1), chatThread("t2"));
    EXPECT_EQ(store.threads().at(2).id, "t3");
    EXPECT_FALSE(store.nextCursor());
}

TEST_F(ChatStoreState, AThreadFoundBySearchIsListedAndStaysAfterARefresh) {
    signIn();
    auto first = store.refreshThreads(false);
    service->threadCalls.at(0)->resolve(TolmChatPage{{chatThread("t1")}, std::nullopt});
    const TolmChatThread found = chatThread(threadA, QString("Old trip"));
    // The thread is not in the loaded list, so selecting it appends it.
    auto selecting = store.select(found);
    EXPECT_EQ(store.threads().last(), found);
    service->messageCalls.at(0)->resolve(messageRange(1, 1));

    auto again = store.refreshThreads(false);
    // The refreshed page does not contain the selected thread. It has to stay at the end, or the
    // open chat would vanish from the list and lose its title.
    service->threadCalls.at(1)->resolve(TolmChatPage{{chatThread("t2"), chatThread("t1")}, std::nullopt});
    ASSERT_EQ(store.threads().size(), 3);
    EXPECT_EQ(store.threads().at(0).id, "t2");
    EXPECT_EQ(store.threads().at(2), found);
    EXPECT_EQ(store.title(), "Old trip");
}

TEST_F(ChatStoreState, SearchPassesThroughAndIsDroppedAfterAnAccountChange) {
    signIn();
    // The lambda keeps a name because its coroutine reads the captures from the lambda object,
    // which has to live as long as the suspended task.
    const auto searchingCall = [&]() -> QCoro::Task<TolmChatPage> {
        co_return co_await store.searchThreads("C++", QString("c"));
    };
    // A QCoro task runs at once up to its first suspension, so the service has the request before
    // anything awaits the result.
    auto searching = searchingCall();
    ASSERT_EQ(service->searchCalls.size(), 1);
    EXPECT_EQ(service->searchCalls.at(0)->query, "C++");
    EXPECT_EQ(service->searchCalls.at(0)->cursor, QString("c"));
    service->searchCalls.at(0)->resolve(TolmChatPage{{chatThread("t1")}, std::nullopt});
    EXPECT_EQ(runTask(std::move(searching)).threads.size(), 1);
    // Search results go back to the caller only and do not enter the thread list.
    EXPECT_TRUE(store.threads().isEmpty());

    const auto lateCall = [&]() -> QCoro::Task<TolmChatPage> {
        co_return co_await store.searchThreads("dogs", std::nullopt);
    };
    auto late = lateCall();
    store.reset(QString("user-2"));
    service->searchCalls.at(1)->resolve(TolmChatPage{{chatThread("t1")}, std::nullopt});
    // The service did answer, but for the previous account, so the caller gets a cancellation
    // instead of that user's threads.
    EXPECT_THROW(runTask(std::move(late)), tolm::Cancelled);

    const auto failingCall = [&]() -> QCoro::Task<TolmChatPage> {
        co_return co_await store.searchThreads("x", std::nullopt);
    };
    auto failing = failingCall();
    // With no account change in between, the service's own error reaches the caller.
    service->searchCalls.at(2)->fail(BackendError(429, std::nullopt, "Slow down."));
    EXPECT_THROW(runTask(std::move(failing)), BackendError);
}

// History merging

TEST_F(ChatStoreState, NewestPageAfterOlderPagesKeepsThemAndHasOlder) {
    signIn();
    // Exactly 200 messages. The store takes a page of that size as a full one and expects older
    // messages behind it.
    open(threadA, messageRange(201, 400));
    EXPECT_TRUE(store.hasOlder());
    auto older = store.refreshMessages(true);
    ASSERT_EQ(service->messageCalls.size(), 2);
    // The boundary is the lowest sequence number held, so the next page ends just below 201.
    EXPECT_EQ(service->messageCalls.at(1)->before, 201);
    service->messageCalls.at(1)->resolve(messageRange(1, 200));
    EXPECT_EQ(store.messages().size(), 400);
    // The second page was full as well, so there may be still older messages, even though the
    // numbers here already reach 1.
    EXPECT_TRUE(store.hasOlder());

    auto newest = store.refreshMessages(false);
    // Overlaps the 400 loaded messages in 211 to 400 and brings ten new ones, 401 to 410. The
    // older pages must survive this.
    service->messageCalls.at(2)->resolve(messageRange(211, 410));
    EXPECT_EQ(store.messages().size(), 410);
    EXPECT_EQ(store.messages().first().seq, 1);
    EXPECT_EQ(store.messages().last().seq, 410);
    EXPECT_TRUE(store.hasOlder());
}

TEST_F(ChatStoreState, ShortNewestPageWithNothingOlderEndsHistory) {
    signIn();
    open(threadA, messageRange(1, 200));
    EXPECT_TRUE(store.hasOlder());
    auto newest = store.refreshMessages(false);
    // Only 120 messages, so the page is not full and holds the whole history. Messages 121 to 200,
    // loaded before, are therefore dropped as no longer existing.
    service->messageCalls.at(1)->resolve(messageRange(1, 120));
    EXPECT_EQ(store.messages().size(), 120);
    EXPECT_FALSE(store.hasOlder());
}

TEST_F(ChatStoreState, EmptyNewestPageKeepsOnlyUnconfirmedAndNegativeMessages) {
    signIn();
    QList<TolmChatMessage> page = messageRange(1, 3);
    // A negative sequence number marks a message that the store keeps even when the service's page
    // does not contain it.
    page.prepend(chatMessage("negative", -5, "user"));
    open(threadA, page);
    store.setDraft("still sending");
    store.send();
    // The failed reply makes the store load the history again, which is message call 1.
    service->sendCalls.at(0)->fail(tolm::UserFacingError("Tolm could not finish this reply."));
    ASSERT_EQ(service->messageCalls.size(), 2);
    service->messageCalls.at(1)->resolve({});
    // The empty page removes m1 to m3. The question stays under its client message id because no
    // stored copy has confirmed it.
    EXPECT_EQ(idsOf(store.messages()),
              (QStringList{"negative", service->sendCalls.at(0)->body.clientMessageId}));
    EXPECT_FALSE(store.hasOlder());
}

TEST_F(ChatStoreState, ConfirmedCopiesReplaceOptimisticMessages) {
    signIn();
    open(threadA, messageRange(1, 2));
    store.setDraft("hi");
    store.send();
    const QString clientID = service->sendCalls.at(0)->body.clientMessageId;
    // The end of the reply triggers the reload that is answered below.
    service->sendCalls.at(0)->finishReply();
    TolmChatMessage stored = chatMessage("server-id", 3, "user", "hi");
    // The stored copy has an id of its own, so the client message id is the only link to the
    // optimistic one.
    stored.clientMessageId = clientID;
    QList<TolmChatMessage> page = messageRange(1, 2);
    page.append(stored);
    service->messageCalls.at(1)->resolve(page);
    // Without the match by client message id the question would be listed twice.
    EXPECT_EQ(idsOf(store.messages()), (QStringList{"m1", "m2", "server-id"}));
}

TEST_F(ChatStoreState, OlderPageAddsOnlyNewMessages) {
    signIn();
    // From 150 to 349 is a full page of 200, so older messages can be asked for.
    open(threadA, messageRange(150, 349));
    auto older = store.refreshMessages(true);
    EXPECT_EQ(service->messageCalls.at(1)->before, 150);
    // These 111 messages overlap the loaded ones in 150 to 160. That leaves 100 new ones and 300
    // in total.
    QList<TolmChatMessage> page = messageRange(50, 160);
    service->messageCalls.at(1)->resolve(page);
    EXPECT_EQ(store.messages().size(), 300);
    EXPECT_EQ(store.messages().first().seq, 50);
    // A page of 111 is not full, so this was the last one, and the request below is skipped.
    EXPECT_FALSE(store.hasOlder());

    auto none = store.refreshMessages(true);
    EXPECT_TRUE(none.isReady());
    EXPECT_EQ(service->messageCalls.size(), 2);
}

TEST_F(ChatStoreState, OlderPagesNeedAPositiveBoundary) {
    signIn();
    QList<TolmChatMessage> page;
    for (int index = 0; index < 200; ++index) {
        // Sequence number 0 throughout: the page is full, so there seems to be more, but its
        // lowest number cannot serve as a boundary.
        page.append(chatMessage("z" + QString::number(index), 0));
    }
    open(threadA, page);
    EXPECT_TRUE(store.hasOlder());
    auto older = store.refreshMessages(true);
    EXPECT_TRUE(older.isReady());
    // The one call is the opening page. Nothing was asked for with a boundary of 0.
    EXPECT_EQ(service->messageCalls.size(), 1);
}

// A failed reload and whether it means that the chat itself is gone, or only that this attempt did
// not work.
struct FailureRow {
    const char* name;
    int status;
    bool gone;
    friend void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }
};

class HistoryFailure : public ChatStoreTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(HistoryFailure, ForbiddenOrVanishedChatsAreGoneOthersKeepTheTranscript) {
    signIn();
    open(threadA, messageRange(1, 3));
    // The draft leaves the state of the chat as the only thing that can decide canSend below.
    store.setDraft("draft");
    auto reloading = store.refreshMessages(false);
    service->messageCalls.at(1)->fail(BackendError(GetParam().status, std::nullopt, "The service said no."));
    // The service's text is shown in both cases. Only what happens to the transcript differs.
    EXPECT_EQ(store.error(), QString("The service said no."));
    EXPECT_FALSE(store.loadingMessages());
    EXPECT_EQ(store.messages().isEmpty(), GetParam().gone);
    EXPECT_EQ(store.historyReady(), !GetParam().gone);
    EXPECT_EQ(store.canSend(), !GetParam().gone);
    EXPECT_EQ(store.canAttach(), !GetParam().gone);
}

INSTANTIATE_TEST_SUITE_P(Statuses, HistoryFailure,
                         ::testing::Values(FailureRow{"Forbidden", 403, true},
                                           FailureRow{"NotFound", 404, true}, FailureRow{"Gone", 410, true},
                                           FailureRow{"ServerError", 500, false},
                                           FailureRow{"TooMany", 429, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure that does not mean the chat is gone keeps a loaded transcript usable, but here nothing
// was loaded before, so the chat must not count as ready.
TEST_F(ChatStoreState, AChatJustSelectedStaysNotReadyAfterAnotherFailure) {
    signIn();
    auto selecting = store.select(chatThread(threadA));
    service->messageCalls.at(0)->fail(
        tolm::BackendError(0, "network", "Could not reach Tolm. Check your connection."));
    EXPECT_FALSE(store.historyReady());
    EXPECT_EQ(store.error(), QString("Could not reach Tolm. Check your connection."));
}

// Derived values

struct TitleRow {
    const char* name;
    std::optional<QString> threadTitle;
    std::optional<QString> kind;
    // Empty means that the page holds no user message at all, not one with empty text.
    QString firstUserText;
    QString expected;
    friend void PrintTo(const TitleRow& row, std::ostream* out) { *out << row.name; }
};

class Title : public ChatStoreTest, public ::testing::WithParamInterface<TitleRow> {};

TEST_P(Title, FollowsTheThreadThenTheFirstUserMessage) {
    const TitleRow& row = GetParam();
    signIn();
    TolmChatThread thread = chatThread(threadA, row.threadTitle);
    thread.kind = row.kind;
    // The assistant speaks first, so a title taken simply from the first message would be wrong.
    QList<TolmChatMessage> page{chatMessage("a", 1, "assistant", "Hello from the assistant")};
    if (!row.firstUserText.isEmpty()) {
        page.append(chatMessage("u", 2, "user", row.firstUserText));
        // A second user message shows that the first one is used and not the latest.
        page.append(chatMessage("u2", 3, "user", "second"));
    }
    auto selecting = store.select(thread);
    service->messageCalls.at(0)->resolve(page);
    EXPECT_EQ(store.title(), row.expected);
}

// Two different letters make the cut visible: the first 80 characters are 60 x and 20 y.
const QString hundred = QString(60, u'x') + QString(40, u'y');
// Two flags, each one visible character made of two code points, or four UTF-16 units.
const QString flags = QString::fromUtf8("🇫🇷🇩🇪");

// A title of new chat in any case counts as no title, but its own spelling stays when there is no
// user message to use. The flag row has 82 visible characters and keeps 80, which is 320 UTF-16
// units, so counting units would cut far too early.
INSTANTIATE_TEST_SUITE_P(
    Titles, Title,
    ::testing::Values(
        TitleRow{"ThreadTitle", QString("Trip"), std::nullopt, "question", "Trip"},
        TitleRow{"HeyTolmKind", QString("Ignored"), QString("hey_tolm"), "question", "Hey Tolm"},
        TitleRow{"UntitledUsesFirstUserMessage", std::nullopt, std::nullopt, "question", "question"},
        TitleRow{"CapitalNewChatUsesEightyCharacters", QString("NEW CHAT"), std::nullopt, hundred,
                 hundred.left(80)},
        TitleRow{"CapitalNewChatWithoutUserMessageStays", QString("NEW CHAT"), std::nullopt, "", "NEW CHAT"},
        TitleRow{"EightyUserPerceivedCharacters", std::nullopt, std::nullopt, flags.repeated(41),
                 flags.repeated(40)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatStoreState, SendLimits) {
    signIn();
    // The limit itself is still allowed, and one character more is refused.
    store.setDraft(QString(4000, u'a'));
    EXPECT_TRUE(store.canSend());
    store.setDraft(QString(4001, u'a'));
    EXPECT_FALSE(store.canSend());
    store.setDraft(" \n\t\n ");
    EXPECT_FALSE(store.canSend());
    auto context = store.selection();
    // The draft is still blank here. Sending stays blocked while the file is prepared, and then
    // the finished attachment is enough without any text.
    store.addAttachments({tolm::TolmChatAttachmentSource::image("png")}, context);
    EXPECT_FALSE(store.canSend());
    preparer->batches.at(0).succeed({textAttachment("a.txt")});
    settle();
    EXPECT_TRUE(store.canSend());
}

TEST_F(ChatStoreState, AttachLimitAndRetryAfterAFailure) {
    signIn();
    open(threadA, messageRange(1, 1));
    store.addAttachments({tolm::TolmChatAttachmentSource::image("1"),
                          tolm::TolmChatAttachmentSource::image("2"),
                          tolm::TolmChatAttachmentSource::image("3")},
                         store.selection());
    preparer->batches.at(0).succeed({textAttachment("1"), textAttachment("2"), textAttachment("3")});
    settle();
    EXPECT_EQ(store.attachments().size(), 3);
    EXPECT_FALSE(store.canAttach());

    // Sent without a draft, so the failed message consists of attachments alone and must still be
    // offered for a retry.
    store.send();
    service->sendCalls.at(0)->fail(tolm::UserFacingError("Tolm could not finish this reply."));
    EXPECT_TRUE(store.canRetry());
}

TEST_F(ChatStoreState, SelectingTheOpenChatOrDuringAReplyDoesNothing) {
    signIn();
    open(threadA, messageRange(1, 2));
    // Selecting the open chat again asks for nothing and keeps its messages.
    auto again = store.select(chatThread(threadA));
    EXPECT_TRUE(again.isReady());
    EXPECT_EQ(service->messageCalls.size(), 1);
    EXPECT_EQ(store.messages().size(), 2);

    store.setDraft("question");
    store.send();
    auto other = store.select(chatThread(threadB));
    EXPECT_TRUE(other.isReady());
    // Starting a new chat during a reply is ignored too, so the selection stays with the chat that
    // is being answered.
    store.newChat();
    EXPECT_EQ(store.selectedID(), threadA);
    EXPECT_EQ(service->messageCalls.size(), 1);
}

TEST_F(ChatStoreState, DraftsAreKeptPerChat) {
    signIn();
    open(threadA, messageRange(1, 1));
    store.setDraft("half a thought");
    store.addAttachments({tolm::TolmChatAttachmentSource::image("png")}, store.selection());
    // Kept in a variable because its id is random and the same attachment has to be recognised at
    // the end.
    const auto attachment = textAttachment("a.txt");
    preparer->batches.at(0).succeed({attachment});
    settle();

    store.newChat();
    EXPECT_TRUE(store.draft().isEmpty());
    EXPECT_TRUE(store.attachments().isEmpty());
    // Gives the new chat a draft of its own, which must not follow into the next chat.
    store.setDraft("for the new chat");

    open(threadB, messageRange(1, 1));
    EXPECT_TRUE(store.draft().isEmpty());

    // Leaving and coming back loads the history again, but text and attachment come from what the
    // store kept for this chat.
    open(threadA, messageRange(1, 1));
    EXPECT_EQ(store.draft(), "half a thought");
    EXPECT_EQ(store.attachments(), QList<tolm::TolmChatAttachment>{attachment});
}

TEST_F(ChatStoreState, ChangesAreSignalledOnlyWhenValuesChange) {
    signIn();
    // Connected after signing in, so the signals of the reset are not recorded.
    const auto heard = announcements();
    store.setDraft("a");
    store.setDraft("a");
    EXPECT_EQ(*heard, QStringList{"composer"});
    // Nothing is attached and no error is set, so there is no change to announce.
    store.removeAttachment("missing");
    EXPECT_EQ(*heard, QStringList{"composer"});
}

TEST_F(ChatStoreState, EachSliceAnnouncesItsOwnChangesOnce) {
    // Connected before signing in, unlike in the test above, because the reset's own signals are
    // checked here.
    const auto heard = announcements();
    signIn();
    // A new account starts a new local chat: a new id, nothing else differs from the start.
    EXPECT_EQ(*heard, QStringList{"selectedID"});
    heard->clear();
    signIn(); // the same account again changes nothing but the local chat's id
    EXPECT_FALSE(heard->contains("threads"));
    EXPECT_FALSE(heard->contains("messages"));
    EXPECT_FALSE(heard->contains("composer"));
    heard->clear();

    auto selecting = store.select(chatThread(threadA));
    EXPECT_TRUE(heard->contains("selectedID"));
    EXPECT_TRUE(heard->contains("messages")); // loading
    EXPECT_TRUE(heard->contains("threads"));  // the chosen chat joins the list
    heard->clear();
    service->messageCalls.last()->resolve(messageRange(1, 2));
    EXPECT_TRUE(heard->contains("messages"));
    EXPECT_FALSE(heard->contains("selectedID"));
    // History belongs to the messages signal. Loading it must not make observers of the reply
    // update.
    EXPECT_FALSE(heard->contains("reply"));
    heard->clear();

    store.setDraft("hello");
    store.setDraft("hello");
    EXPECT_EQ(*heard, QStringList{"composer"});
}

} // namespace
