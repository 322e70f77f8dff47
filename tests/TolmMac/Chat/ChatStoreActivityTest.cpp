/*
 * Pins how the chat store polls the computer tasks that messages refer to: which reference is
 * fetched next, when automatic polling stops and when an answer is dropped. References reach the
 * store inside the tool calls of the messages a test opens, and the fake service records each
 * fetch so that the test can answer it by hand. The fixture's refresh helper plays a whole round,
 * while tests about overlapping work call the store directly and hold the fetch open. A test signs
 * in and opens a chat first, because references in the open messages are what the store can fetch.
 */
#include "ChatStoreFixture.h"
#include "TolmMac/Backend/BackendError.h"

namespace {

using namespace tolm::testing;
using tolm::TolmChatMessage;
using tolm::TolmComputerTaskFeed;
using tolm::TolmComputerTaskReference;
using tolm::TolmComputerTaskSnapshot;
using Status = TolmComputerTaskSnapshot::Status;

const QString failedText = "Could not refresh task activity. Use Refresh to try again.";

// The number is zero-padded to twelve decimal digits, so task(1) ends in 000000000001. Equal
// arguments give equal references, which lets tests compare a fetched reference with a freshly
// built one.
TolmComputerTaskReference task(int number, const QString& provider = "codex") {
    return TolmComputerTaskReference{
        "computer_task", QString("00000000-0000-4000-8000-%1").arg(number, 12, 10, QChar(u'0')), provider};
}

// Puts each reference into a tool call of its own, in list order, which is the order the store is
// expected to follow within one message.
TolmChatMessage referring(const QString& id, qint64 seq, QList<TolmComputerTaskReference> tasks) {
    TolmChatMessage message = chatMessage(id, seq);
    for (const TolmComputerTaskReference& reference : tasks) {
        message.content.toolCalls.append(tolm::TolmChatToolCall{"call-" + reference.taskId, reference});
    }
    return message;
}

// Builds a snapshot that the store accepts. The revision has to keep its 64 characters: the test
// for invalid snapshots shortens it to 63 to get a rejection.
TolmComputerTaskSnapshot snapshot(const TolmComputerTaskReference& reference, Status status = Status::running,
                                  bool connected = true) {
    TolmComputerTaskSnapshot result;
    result.taskId = reference.taskId;
    result.provider = reference.provider;
    result.status = status;
    result.connected = connected;
    result.revision = QString(64, u'a');
    return result;
}

class TaskActivity : public ChatStoreTest {
protected:
    void openWith(const QList<TolmChatMessage>& messages) {
        signIn();
        open(threadA, messages);
    }

    // Runs one refresh and answers it with `answer`; returns the reference that was fetched, if any.
    std::optional<TolmComputerTaskReference>
    refresh(std::optional<TolmComputerTaskReference> reference = std::nullopt,
            std::optional<Status> answer = Status::running, bool connected = true) {
        // The number of recorded calls before and after tells whether this refresh started a
        // fetch, since the store reports a skipped refresh only by finishing at once.
        const auto calls = service->activityCalls.size();
        auto refreshing = store.refreshTaskActivity(reference);
        if (service->activityCalls.size() == calls) {
            EXPECT_TRUE(refreshing.isReady());
            return std::nullopt;
        }
        auto call = service->activityCalls.last();
        if (answer) {
            call->resolve(snapshot(call->reference, *answer, connected));
        } else {
            // An empty answer stands for a server failure, so passing std::nullopt as the second
            // argument drives the error path.
            call->fail(tolm::BackendError(500, std::nullopt, "Tolm is having trouble."));
        }
        EXPECT_TRUE(refreshing.isReady());
        return call->reference;
    }

    TolmComputerTaskFeed feed(const TolmComputerTaskReference& reference) const {
        // A reference without a feed yields a default-constructed one here, so a test that must
        // prove absence looks at taskFeeds() itself.
        return store.taskFeeds().value(reference.id());
    }
};

TEST_F(TaskActivity, NothingToRefreshWithoutReferences) {
    openWith(messageRange(1, 3));
    EXPECT_FALSE(refresh());
    EXPECT_TRUE(store.taskFeeds().isEmpty());
}

TEST_F(TaskActivity, NothingWithoutAUser) {
    store.reset(std::nullopt);
    EXPECT_FALSE(refresh(task(1)));
}

TEST_F(TaskActivity, TheSameTaskInTwoMessagesIsOneFeed) {
    // Both messages carry an equal reference, and feeds are looked up by the reference's id, so
    // the two mentions share one entry.
    openWith({referring("a", 1, {task(1)}), referring("b", 2, {task(1)})});
    EXPECT_EQ(refresh(), task(1));
    EXPECT_EQ(store.taskFeeds().size(), 1);
    EXPECT_EQ(feed(task(1)).reads, 1);
    EXPECT_EQ(feed(task(1)).checkedAt, clock.nowMilliseconds());
    EXPECT_FALSE(feed(task(1)).loading);
    EXPECT_TRUE(feed(task(1)).snapshot);
}

// Message b is newer, so its tasks go first in their own order: 2, 3, then 1 from message a. Once
// all three have been fetched, the turn returns to task 2, the one checked longest ago.
TEST_F(TaskActivity, NeverFetchedTasksComeFirstNewestMessageFirst) {
    openWith({referring("a", 1, {task(1)}), referring("b", 2, {task(2), task(3)})});
    EXPECT_EQ(refresh(), task(2));
    // Each step gives the next feed a later check time. Without it the three feeds would tie, and
    // the fourth pick would not show that the oldest check wins.
    clock.advance(1000);
    EXPECT_EQ(refresh(), task(3));
    clock.advance(1000);
    EXPECT_EQ(refresh(), task(1));
    clock.advance(1000);
    EXPECT_EQ(refresh(), task(2));
}

TEST_F(TaskActivity, ReadLimitPausesAutomaticRefreshes) {
    openWith({referring("a", 1, {task(1)})});
    // Stops one short of the limit, so that the next lines can show read 120 still being fetched
    // and only the one after it being refused.
    for (int read = 0; read < 119; ++read) {
        ASSERT_EQ(refresh(), task(1));
    }
    EXPECT_EQ(feed(task(1)).reads, 119);
    EXPECT_EQ(refresh(), task(1));
    EXPECT_EQ(feed(task(1)).reads, 120);
    EXPECT_EQ(feed(task(1)).label(), "Updates paused");
    EXPECT_FALSE(refresh());

    // Naming the task overrides the pause and starts the count again, so this fetch is read 1 and
    // not read 121.
    EXPECT_EQ(refresh(task(1)), task(1));
    EXPECT_EQ(feed(task(1)).reads, 1);
}

// One answer after which the store should stop polling a task by itself. The name becomes the
// test's suffix, so it has to be unique and alphanumeric.
struct SettledRow {
    const char* name;
    Status status;
    bool connected;
    friend void PrintTo(const SettledRow& row, std::ostream* out) { *out << row.name; }
};

class SettledTask : public TaskActivity, public ::testing::WithParamInterface<SettledRow> {};

TEST_P(SettledTask, IsNotChosenAutomatically) {
    openWith({referring("a", 1, {task(1)})});
    EXPECT_EQ(refresh(std::nullopt, GetParam().status, GetParam().connected), task(1));
    // The chat has no other task, so fetching nothing here means the settled one was passed over.
    // The explicit call below shows that it can still be asked for.
    EXPECT_FALSE(refresh());
    EXPECT_EQ(refresh(task(1)), task(1));
}

// The last row keeps the status at running, so that the lost connection alone has to settle the
// task.
INSTANTIATE_TEST_SUITE_P(Statuses, SettledTask,
                         ::testing::Values(SettledRow{"Completed", Status::completed, true},
                                           SettledRow{"Failed", Status::failed, true},
                                           SettledRow{"Interrupted", Status::interrupted, true},
                                           SettledRow{"Unknown", Status::unknown, true},
                                           SettledRow{"Disconnected", Status::running, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskActivity, AFailedTaskWaitsForAnExplicitRefresh) {
    openWith({referring("a", 1, {task(1)})});
    EXPECT_EQ(refresh(std::nullopt, Status::running), task(1));
    clock.advance(1000);
    // The second answer is a failure. It counts as a read, giving 2, and sets the error, but the
    // snapshot from the first answer stays.
    EXPECT_EQ(refresh(std::nullopt, std::nullopt), task(1));
    EXPECT_EQ(feed(task(1)).error, failedText);
    EXPECT_TRUE(feed(task(1)).snapshot);
    EXPECT_EQ(feed(task(1)).reads, 2);
    EXPECT_FALSE(refresh());

    // Calls the store directly instead of the helper, to look at the feed while the fetch is open:
    // the old error is gone as soon as the fetch starts, before any answer.
    auto refreshing = store.refreshTaskActivity(task(1));
    EXPECT_FALSE(feed(task(1)).error);
    EXPECT_TRUE(feed(task(1)).loading);
    service->activityCalls.last()->resolve(snapshot(task(1)));
    EXPECT_FALSE(feed(task(1)).loading);
    // An explicit refresh restarts the count, so the two earlier reads are not added.
    EXPECT_EQ(feed(task(1)).reads, 1);
}

TEST_F(TaskActivity, OneFetchAtATime) {
    openWith({referring("a", 1, {task(1), task(2)})});
    auto first = store.refreshTaskActivity(std::nullopt);
    auto second = store.refreshTaskActivity(std::nullopt);
    // Even an explicit request for a different task is skipped while a fetch is open. It finishes
    // at once and is not queued for later.
    auto explicitOne = store.refreshTaskActivity(task(2));
    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(explicitOne.isReady());
    EXPECT_EQ(service->activityCalls.size(), 1);
    service->activityCalls.at(0)->resolve(snapshot(task(1)));
    // Answering the first fetch frees the store, and task 2 has not been fetched yet, so it is
    // next.
    EXPECT_EQ(refresh(), task(2));
}

TEST_F(TaskActivity, AReferenceNoMessageMentionsIsNeverFetched) {
    openWith({referring("a", 1, {task(1)})});
    EXPECT_FALSE(refresh(task(9)));
    // The task id matches the one in the message but the provider does not, so this counts as a
    // different reference.
    EXPECT_FALSE(refresh(task(1, "claude")));
}

TEST_F(TaskActivity, AReplyStartingDuringAFetchDropsItsResult) {
    openWith({referring("a", 1, {task(1)})});
    EXPECT_EQ(refresh(), task(1));
    const auto before = feed(task(1));
    clock.advance(1000);
    auto refreshing = store.refreshTaskActivity(task(1));
    store.setDraft("question");
    store.send();
    // Completed differs from the running snapshot already held. If this late answer were applied,
    // the comparison below would fail, and the closing automatic refresh would pass over the task
    // as settled.
    TolmComputerTaskSnapshot later = snapshot(task(1), Status::completed);
    service->activityCalls.last()->resolve(later);
    const TolmComputerTaskFeed after = feed(task(1));
    EXPECT_EQ(after.snapshot, before.snapshot);
    EXPECT_EQ(after.checkedAt, before.checkedAt);
    // The explicit refresh set the count back from 1 to 0, and a dropped answer is not counted as
    // a read.
    EXPECT_EQ(after.reads, 0);
    EXPECT_FALSE(after.error);
    EXPECT_FALSE(after.loading);
    // The next refresh can start.
    EXPECT_EQ(refresh(), task(1));
}

TEST_F(TaskActivity, OpeningAnotherChatForgetsFeedsAndDropsTheLateResult) {
    openWith({referring("a", 1, {task(1)})});
    auto refreshing = store.refreshTaskActivity(std::nullopt);
    auto call = service->activityCalls.last();
    open(threadB, {referring("b", 1, {task(2)})});
    EXPECT_TRUE(call->cancelled());
    EXPECT_TRUE(store.taskFeeds().isEmpty());
    // The cancelled call is answered anyway, to show that the late result cannot bring back a feed
    // for the chat that was left.
    call->resolve(snapshot(task(1)));
    EXPECT_TRUE(store.taskFeeds().isEmpty());
    EXPECT_EQ(refresh(), task(2));
}

TEST_F(TaskActivity, AnInvalidSnapshotKeepsThePreviousOne) {
    openWith({referring("a", 1, {task(1)})});
    EXPECT_EQ(refresh(), task(1));
    const auto previous = feed(task(1)).snapshot;
    auto refreshing = store.refreshTaskActivity(task(1));
    // The status is changed as well, so that a wrongly accepted snapshot would differ from the
    // previous one.
    TolmComputerTaskSnapshot invalid = snapshot(task(1), Status::completed);
    invalid.revision = QString(63, u'a');
    service->activityCalls.last()->resolve(invalid);
    EXPECT_EQ(feed(task(1)).snapshot, previous);
    EXPECT_EQ(feed(task(1)).error, failedText);
    EXPECT_EQ(feed(task(1)).label(), "Activity unavailable");
    // The explicit refresh restarted the count, and a rejected answer still counts as one read.
    EXPECT_EQ(feed(task(1)).reads, 1);
}

TEST_F(TaskActivity, FeedsAlwaysSignal) {
    openWith({referring("a", 1, {task(1)})});
    const auto heard = announcements();
    auto refreshing = store.refreshTaskActivity(std::nullopt);
    EXPECT_EQ(*heard, QStringList{"taskFeeds"});
    service->activityCalls.last()->resolve(snapshot(task(1)));
    // Only a lower bound, because the answer may be announced in more than one step. What matters
    // is that no other signal is heard.
    EXPECT_GE(heard->size(), 2);
    EXPECT_TRUE(
        std::all_of(heard->cbegin(), heard->cend(), [](const QString& name) { return name == "taskFeeds"; }));
}

} // namespace
