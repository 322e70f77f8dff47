/*
 * Runs the chat store end to end: its calls go through the real client and HTTP transport to a
 * service living in the same process, and the outcome is read back from the store and from the
 * requests the service recorded. The fixture starts and seeds the service, names the account and
 * loads the thread list. A test then opens a chat, queues a failure, a held request or a scripted
 * reply, and only after that sends, retries or searches. One manual clock is shared by service,
 * transport and store, so a stall is reached by advancing it. Network work is awaited by polling
 * the store's flags.
 */
#include "ChatStoreFixture.h"
#include "TolmCore/Error.h"
#include "TolmMac/Chat/TolmChatClient.h"
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

namespace {

using tolm::TolmChatMessage;
using tolm::TolmChatPage;
using tolm::TolmChatStore;
using tolm::devservice::ChatReplyScript;
using tolm::devservice::DevService;
using tolm::devservice::Failure;
using namespace tolm::testing;

// The status is fixed to "complete", so a pending or failed message seen in a test comes from that
// test's own traffic and not from the seed.
QJsonObject stored(const QString& id, qint64 seq, const QString& role, const QString& text) {
    return {{"id", id},       {"seq", seq},           {"role", role},
            {"kind", "text"}, {"status", "complete"}, {"content", QJsonObject{{"text", text}}}};
}

const QString couldNotReach = "Could not reach Tolm. Check your connection.";

// The store over the real chat client, against the stand-in on loopback: chat A ("Alpha") and chat B
// ("Beta") with two stored messages each.
class ChatStoreLoopbackTest : public ::testing::Test {
protected:
    // The service is started first because the client is built from its origin. The list load runs
    // to its end here, so a test body begins with both chats listed.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.chat().seedThread({{"id", threadA}, {"title", "Alpha"}});
        service.chat().seedThread({{"id", threadB}, {"title", "Beta"}});
        service.chat().seedMessages(threadA,
                                    {stored("a1", 1, "user", "Hi A"), stored("a2", 2, "assistant", "A")});
        service.chat().seedMessages(threadB,
                                    {stored("b1", 1, "user", "Hi B"), stored("b2", 2, "assistant", "B")});
        // The token source ignores its flag and returns one fixed token, so no sign-in takes part
        // in these tests.
        auto client = std::make_shared<tolm::TolmChatClient>(
            transport, service.origin(),
            [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("token"); });
        store = std::make_unique<TolmChatStore>(client, clock);
        store->reset(QStringLiteral("user-1"));
        runTask(store->refreshThreads(false));
    }

    void TearDown() override {
        // Nothing may be left waiting on the network when the store goes.
        settle();
    }

    // Runs the selection to its end: when this returns, the history has been loaded or the load
    // has failed.
    void open(const QString& id) { runTask(store->select(chatThread(id))); }

    // Waits for the running reply and the reloads that follow it.
    void settle() {
        // All three flags are read in one condition because a finished reply goes on to reload the
        // history and then the threads; watching sending() alone could return between those steps.
        // On a timeout the assertion leaves only this helper, so the calling test carries on with
        // the failure recorded.
        ASSERT_TRUE(waitUntil(
            [&] { return !store->sending() && !store->loadingMessages() && !store->loadingThreads(); }));
    }

    void send(const QString& text) {
        store->setDraft(text);
        ASSERT_TRUE(store->canSend());
        store->send();
        settle();
    }

    // Returns every match, so that a message shown twice is noticed. The pointers lead into the
    // store's own list; look them up again after anything that may change it, as the tests do.
    QList<const TolmChatMessage*> withText(const QString& text) const {
        QList<const TolmChatMessage*> found;
        for (const TolmChatMessage& message : store->messages()) {
            if (message.content.text == text) {
                found.append(&message);
            }
        }
        return found;
    }

    // Gives one entry per message in list order. A message without a status adds a null string,
    // which keeps positions in step with messages().
    QStringList statuses() const {
        QStringList result;
        for (const TolmChatMessage& message : store->messages()) {
            result.append(message.status ? tolm::rawValue(*message.status) : QString());
        }
        return result;
    }

    // The clock comes first because the service and the transport are built on it. Members are
    // destroyed in reverse order, so the store goes while the transport and clock it works with
    // still exist.
    ManualClock clock;
    DevService service{clock};
    tolm::HttpTransport transport{clock};
    std::unique_ptr<TolmChatStore> store;
};

TEST_F(ChatStoreLoopbackTest, AMessageTheServiceNeverTookStaysRetryableAcrossChatSwitches) {
    open(threadA);
    // One refusal is queued: the first post meets it and the later retry gets through.
    service.failNext("/v1/chat/threads/" + threadA + "/messages", 503);
    send("hello");
    ASSERT_EQ(withText("hello").size(), 1);
    EXPECT_TRUE(store->canRetry());

    open(threadB);
    EXPECT_TRUE(withText("hello").isEmpty());
    EXPECT_FALSE(store->canRetry());

    open(threadA);
    ASSERT_EQ(withText("hello").size(), 1);
    EXPECT_EQ(withText("hello").at(0)->status, tolm::TolmChatStatus::pending);
    // Only the first two ids are compared; the kept message must follow the stored ones, under an
    // id made at run time.
    EXPECT_EQ(idsOf(store->messages()).mid(0, 2), (QStringList{"a1", "a2"}));
    EXPECT_TRUE(store->canRetry());

    store->retry();
    settle();
    ASSERT_EQ(withText("hello").size(), 1);
    EXPECT_EQ(withText("hello").at(0)->status, tolm::TolmChatStatus::complete);
    // A seq other than the unconfirmed one shows that the message now carries the service's
    // position, not merely a new status.
    EXPECT_NE(withText("hello").at(0)->seq, TolmChatStore::unconfirmedSeq);
    EXPECT_FALSE(store->canRetry());
    QList<QByteArray> bodies;
    for (const auto& request : service.receivedRequests("/v1/chat/threads/" + threadA + "/messages")) {
        if (request.method == "POST") {
            bodies.append(request.body);
        }
    }
    // The first post and its retry must share one client id, since that is what marks them as the
    // same message.
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(bodies.at(0)).object().value("clientMessageId"),
              QJsonDocument::fromJson(bodies.at(1)).object().value("clientMessageId"));
}

TEST_F(ChatStoreLoopbackTest, TheFirstMessageOfAChatTheServiceNeverCreatedStaysListedForRetry) {
    store->newChat();
    // This id exists only in the store so far, because the post that would make the chat known to
    // the service is refused.
    const QString local = store->selectedID();
    service.failNext("/v1/chat/threads/" + local + "/messages", 503);
    send("my first words");
    ASSERT_TRUE(store->canRetry());

    open(threadA);
    ASSERT_TRUE(std::any_of(store->threads().begin(), store->threads().end(),
                            [&](const tolm::TolmChatThread& thread) { return thread.id == local; }));
    // The service's list lacks this chat, so a refresh that simply took over that list would drop
    // the chat and its unsent text.
    runTask(store->refreshThreads(false));
    const auto listed = std::find_if(store->threads().begin(), store->threads().end(),
                                     [&](const tolm::TolmChatThread& thread) { return thread.id == local; });
    ASSERT_NE(listed, store->threads().end());
    EXPECT_EQ(listed->displayTitle(), QString("my first words"));

    runTask(store->select(*listed));
    ASSERT_EQ(withText("my first words").size(), 1);
    EXPECT_TRUE(store->canRetry());
    store->retry();
    settle();
    ASSERT_EQ(withText("my first words").size(), 1);
    EXPECT_EQ(withText("my first words").at(0)->status, tolm::TolmChatStatus::complete);
}

TEST_F(ChatStoreLoopbackTest, SigningOutDropsTheMessagesKeptForRetry) {
    open(threadA);
    service.failNext("/v1/chat/threads/" + threadA + "/messages", 503);
    send("hello");
    // The account id is the same as before, yet the reset must still forget the kept message.
    store->reset(QStringLiteral("user-1"));
    runTask(store->refreshThreads(false));
    open(threadA);
    EXPECT_TRUE(withText("hello").isEmpty());
    EXPECT_FALSE(store->canRetry());
}

// One way for a reply to break off. The ending is scripted before the send, the second step acts
// once the partial text is on show, and the error is the text the store must then give.
struct BreakRow {
    const char* name;
    // Ends the reply after "start" and the "Partial answer " delta.
    std::function<void(ChatReplyScript&)> ending;
    // Runs once the partial reply has arrived.
    std::function<void(DevService&, ManualClock&)> then;
    // Empty: a cut stream reads as interrupted or as a lost connection, depending on when the end is seen.
    QString error;
    friend void PrintTo(const BreakRow& row, std::ostream* out) { *out << row.name; }
};

class BrokenOffReply : public ChatStoreLoopbackTest, public ::testing::WithParamInterface<BreakRow> {};

TEST_P(BrokenOffReply, StaysOnceAsFailedAndRetryShowsOnlyTheNewAnswer) {
    open(threadA);
    ChatReplyScript broken;
    broken.event({{"type", "start"}, {"userMessageId", "u-1"}, {"assistantMessageId", "r-1"}})
        .event({{"type", "delta"}, {"text", "Partial answer "}});
    GetParam().ending(broken);
    service.chat().scriptReply(broken);
    // The send() helper is not used here: it waits for the reply to end, and a paused reply ends
    // only after the row's second step has run.
    store->setDraft("question");
    store->send();
    ASSERT_TRUE(waitUntil([&] { return withText("Partial answer ").size() == 1; }));
    GetParam().then(service, clock);
    settle();

    ASSERT_TRUE(store->error());
    if (!GetParam().error.isEmpty()) {
        EXPECT_EQ(store->error(), GetParam().error);
    }
    ASSERT_EQ(withText("Partial answer ").size(), 1);
    EXPECT_EQ(withText("Partial answer ").at(0)->status, tolm::TolmChatStatus::failed);
    EXPECT_FALSE(statuses().contains("streaming"));
    // Later messages are not shown above it for good: a later reload keeps it once.
    runTask(store->refreshMessages(false));
    EXPECT_EQ(withText("Partial answer ").size(), 1);

    ASSERT_TRUE(store->canRetry());
    // The same user message id with a new assistant id: the question must stay single while the
    // failed answer r-1 gives way to r-2.
    service.chat().scriptReply(
        ChatReplyScript()
            .event({{"type", "start"}, {"userMessageId", "u-1"}, {"assistantMessageId", "r-2"}})
            .event({{"type", "delta"}, {"text", "Full answer."}})
            .event({{"type", "done"}}));
    store->retry();
    settle();
    EXPECT_FALSE(store->error());
    EXPECT_TRUE(withText("Partial answer ").isEmpty());
    EXPECT_EQ(withText("Full answer.").size(), 1);
    EXPECT_EQ(withText("question").size(), 1);
    EXPECT_FALSE(statuses().contains("streaming"));
}

// The cut and stall rows pause the script to keep the reply open for the second step. The stall
// moves the manual clock by 30'000, so the test does not wait in real time.
INSTANTIATE_TEST_SUITE_P(
    Endings, BrokenOffReply,
    ::testing::Values(
        BreakRow{"StreamCut", [](ChatReplyScript& script) { script.pause(); },
                 [](DevService& service, ManualClock&) { service.chat().cutReply(); }, QString()},
        BreakRow{"ErrorEvent",
                 [](ChatReplyScript& script) {
                     script.event({{"type", "error"}, {"message", "The answer could not be finished."}});
                 },
                 [](DevService&, ManualClock&) {}, "The answer could not be finished."},
        BreakRow{"Stall", [](ChatReplyScript& script) { script.pause(); },
                 [](DevService&, ManualClock& clock) { clock.advance(30'000); },
                 "Tolm stopped responding. Refresh this chat before trying again."}),
    [](const auto& info) { return std::string(info.param.name); });

struct SearchOutcome {
    bool done = false;
    std::exception_ptr error;
};

// The query and stop token are taken by value and live in the coroutine. The store and outcome are
// references and must outlive it. The done flag is set last, so whoever sees it can read the
// error.
QCoro::Task<> search(TolmChatStore& store, QString query, std::stop_token stop, SearchOutcome& outcome) {
    try {
        co_await store.searchThreads(std::move(query), std::nullopt, std::move(stop));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
}

// An exception pointer shows its type only when thrown again and caught.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const tolm::Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

TEST_F(ChatStoreLoopbackTest, ASupersededOrCancelledSearchFailsAsACancellation) {
    service.holdNext("/v1/chat/threads/page");
    SearchOutcome slow;
    auto running = search(*store, "al", {}, slow);
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));

    const TolmChatPage page = runTask(store->searchThreads("alph", std::nullopt));
    ASSERT_EQ(page.threads.size(), 1);
    EXPECT_EQ(page.threads.at(0).id, threadA);
    // The first request is still held at this point, so the first search can end only by being
    // superseded, not by an answer.
    ASSERT_TRUE(waitUntil([&] { return slow.done; }, 2000));
    EXPECT_TRUE(isCancellation(slow.error));
    service.releaseHeld();

    service.holdNext("/v1/chat/threads/page");
    std::stop_source stop;
    SearchOutcome cancelled;
    auto waiting = search(*store, "be", stop.get_token(), cancelled);
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    stop.request_stop();
    ASSERT_TRUE(waitUntil([&] { return cancelled.done; }, 2000));
    EXPECT_TRUE(isCancellation(cancelled.error));
    service.releaseHeld();
}

TEST_F(ChatStoreLoopbackTest, AHistoryPageCutOffMidBodyIsAConnectionFailure) {
    // The body is a well-formed page, so the failure comes from the cut and not from its content.
    const QByteArray page =
        QJsonDocument(QJsonObject{{"data", QJsonArray{stored("a1", 1, "user", "Hi A")}}}).toJson();
    // Every attempt is cut: the network layer may try an idempotent request again on a fresh connection.
    service.inject(Failure{Failure::Kind::cutOff, "GET", "/v1/chat/threads/" + threadA, 0, page, 3});
    open(threadA);
    EXPECT_EQ(store->error(), couldNotReach);
    EXPECT_FALSE(store->historyReady());
}

TEST_F(ChatStoreLoopbackTest, WithoutAScriptTheStandInAnswersAndKeepsBothMessages) {
    store->newChat();
    send("Tell me something");
    EXPECT_FALSE(store->error());
    ASSERT_EQ(store->messages().size(), 2);
    EXPECT_EQ(store->messages().at(0).content.text, QString("Tell me something"));
    EXPECT_EQ(store->messages().at(1).role, tolm::TolmChatRole::assistant);
    EXPECT_FALSE(store->messages().at(1).content.text.isEmpty());
    EXPECT_EQ(statuses(), (QStringList{"complete", "complete"}));
    EXPECT_EQ(store->title(), QString("Tell me something"));
    ASSERT_FALSE(store->threads().isEmpty());
    EXPECT_EQ(store->threads().at(0).id, store->selectedID());
}

TEST(ChatStandInDemo, ServesAFewChatsWithHistory) {
    ManualClock clock;
    DevService service{clock};
    service.chat().seedDemoChats();
    ASSERT_TRUE(service.start());
    tolm::HttpTransport transport{clock};
    auto client = std::make_shared<tolm::TolmChatClient>(
        transport, service.origin(), [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("token"); });
    TolmChatStore store(client, clock);
    store.reset(QStringLiteral("demo"));
    runTask(store.refreshThreads(false));
    ASSERT_GE(store.threads().size(), 3);
    // Walks a copy of the list, because select() works on the store and could change the list
    // under the loop.
    for (const tolm::TolmChatThread& thread : QList<tolm::TolmChatThread>(store.threads())) {
        runTask(store.select(thread));
        EXPECT_FALSE(store.error());
        EXPECT_GE(store.messages().size(), 2) << thread.displayTitle().toStdString();
    }
}

} // namespace
