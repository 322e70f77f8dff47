/*
 * Moves a clock by hand and checks when its one-shot timers and coroutine sleeps complete. The
 * ManualClock tests schedule work, step time with advance(), then compare what ran with the
 * virtual time that passed. Resetting a timer's handle cancels it, so the tests hold the handles
 * in locals. The last test checks that runTask() hands on what a coroutine throws.
 */
#include "testsupport/ManualClock.h"

#include "TolmCore/TimerFactory.h"
#include "testsupport/RunTask.h"

#include <gtest/gtest.h>

namespace {

using tolm::testing::ManualClock;

TEST(ManualClock, FiresDueTimersInOrderAtTheirOwnTime) {
    ManualClock clock;
    const qint64 start = clock.nowMilliseconds();
    std::vector<std::pair<int, qint64>> fired;
    auto late = clock.singleShot(300, [&] { fired.push_back({3, clock.nowMilliseconds() - start}); });
    auto early = clock.singleShot(100, [&] { fired.push_back({1, clock.nowMilliseconds() - start}); });
    auto tie = clock.singleShot(100, [&] { fired.push_back({2, clock.nowMilliseconds() - start}); });
    auto cancelled = clock.singleShot(50, [&] { fired.push_back({0, 0}); });
    cancelled.reset();

    clock.advance(99);
    EXPECT_TRUE(fired.empty());
    clock.advance(250);
    // One advance moves the clock from 99 to 349, yet the callbacks read 100, 100 and 300: the
    // clock stands at each timer's due time while its callback runs. Ties fire in creation order.
    EXPECT_EQ(fired, (std::vector<std::pair<int, qint64>>{{1, 100}, {2, 100}, {3, 300}}));
    EXPECT_EQ(clock.nowMilliseconds() - start, 349);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ManualClock, TimersScheduledByACallbackFireWithinTheSameAdvance) {
    ManualClock clock;
    // Lives outside the callback because a local handle would be destroyed on return and cancel
    // the inner timer, due at 10 + 10 = 20.
    std::unique_ptr<tolm::Timer> second;
    int count = 0;
    auto first = clock.singleShot(10, [&] {
        ++count;
        second = clock.singleShot(10, [&] { ++count; });
    });
    clock.advance(20);
    EXPECT_EQ(count, 2);
}

TEST(ManualClock, SleepResumesACoroutineInVirtualTime) {
    ManualClock clock;
    bool finished = false;
    // The lambda stays in a variable because the suspended coroutine reads its captures through
    // the closure object, which must outlive it.
    auto sleeper = [&]() -> QCoro::Task<> {
        co_await tolm::sleepFor(clock, 5000);
        finished = true;
    };
    auto task = sleeper();
    clock.advance(4999);
    EXPECT_FALSE(finished);
    EXPECT_EQ(clock.nextTimerIn(), 1);
    clock.advance(1);
    EXPECT_TRUE(finished);
}

TEST(ManualClock, AStopEndsASleepAtOnceAndCancelsItsTimer) {
    for (const bool stoppedBefore : {false, true}) {
        SCOPED_TRACE(stoppedBefore ? "stopped before the sleep" : "stopped during the sleep");
        ManualClock clock;
        std::stop_source owner;
        if (stoppedBefore) {
            owner.request_stop();
        }
        bool finished = false;
        auto sleeper = [&]() -> QCoro::Task<> {
            co_await tolm::sleepFor(clock, 5000, owner.get_token());
            finished = true;
        };
        auto task = sleeper();
        // In the second round the stop was already requested, so this call changes nothing; in the
        // first it must end the sleep without any advance.
        owner.request_stop();
        EXPECT_TRUE(finished);
        EXPECT_EQ(clock.pendingTimers(), 0);
        clock.advance(5000);
        EXPECT_TRUE(task.isReady());
    }
}

TEST(RunTask, RethrowsTheTasksException) {
    auto failing = []() -> QCoro::Task<int> {
        throw std::runtime_error("boom");
        co_return 1;
    };
    EXPECT_THROW(tolm::testing::runTask(failing()), std::runtime_error);
}

} // namespace
