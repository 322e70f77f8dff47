/*
 * Tests for a coroutine lock and for a helper that lets callers share one run of some work. Gates
 * hold each coroutine at a known point, so a test chooses who resumes next and checks the recorded
 * strings after each step. A QCoro task starts when it is called and runs up to its first unready
 * await; opening a gate resumes the waiter before open() returns. Only the cancelling test needs
 * the event loop to deliver an answer.
 */
#include "TolmCore/Error.h"
#include "TolmMac/Support/AsyncLock.h"
#include "TolmMac/Support/SingleFlight.h"
#include "testsupport/Gate.h"
#include "testsupport/ThrownBy.h"

#include <QCoreApplication>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace tolm {
namespace {

using testing::Gate;

// Takes the lock, notes its turn, holds the lock until its gate opens.
QCoro::Task<> holdTurn(AsyncLock& lock, QString name, Gate& gate, QStringList& order) {
    // The guard lives in the coroutine frame, so the lock is released when the body ends, after
    // the " out" entry. That release resumes the next waiter.
    AsyncLock::Guard guard = co_await lock.acquire();
    order.append(name + QStringLiteral(" in"));
    co_await gate.wait();
    order.append(name + QStringLiteral(" out"));
}

TEST(AsyncLockTest, HoldersTakeTurnsInTheOrderTheyAsked) {
    AsyncLock lock;
    Gate first, second, third;
    QStringList order;
    // Only a gets past acquire(); b and c queue inside it and have not reached their gates yet.
    auto a = holdTurn(lock, "a", first, order);
    auto b = holdTurn(lock, "b", second, order);
    auto c = holdTurn(lock, "c", third, order);
    EXPECT_EQ(order, QStringList{"a in"});
    EXPECT_TRUE(lock.locked());

    third.open(); // opening a later gate first changes nothing: c still waits for b
    first.open();
    EXPECT_EQ(order, (QStringList{"a in", "a out", "b in"}));
    // Ending b passes the lock to c, which runs straight through because its gate is already open.
    second.open();
    EXPECT_EQ(order, (QStringList{"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_FALSE(lock.locked());
}

TEST(AsyncLockTest, TryAcquireFailsWhileHeldAndAGuardReleasesOnce) {
    AsyncLock lock;
    std::optional<AsyncLock::Guard> guard = lock.tryAcquire();
    ASSERT_TRUE(guard);
    EXPECT_FALSE(lock.tryAcquire());
    // The optional still holds a value after the move, so the reset() below does run the
    // moved-from guard's destructor.
    AsyncLock::Guard moved = std::move(*guard);
    guard.reset(); // a moved-from guard releases nothing
    EXPECT_TRUE(lock.locked());
    moved.release();
    // A second release must change nothing, and neither may the destructor at the end of the test.
    moved.release();
    EXPECT_FALSE(lock.locked());
    EXPECT_TRUE(lock.tryAcquire());
}

TEST(AsyncLockTest, AGuardOutlivingItsLockReleasesNothing) {
    auto lock = std::make_unique<AsyncLock>();
    Gate gate;
    QStringList order;
    auto holder = holdTurn(*lock, "a", gate, order);
    auto waiter = holdTurn(*lock, "b", gate, order);
    // a's guard is still alive in its suspended coroutine and is destroyed only after the lock,
    // once the gate opens. The same gate would let b through, so the missing "b in" shows that b
    // did not get the lock.
    lock.reset();
    gate.open();
    EXPECT_EQ(order, (QStringList{"a in", "a out"}));
}

TEST(AsyncLockTest, WaitersQueuedWhenTheLockDiesFailWithCancelledAndLeaveNothingSuspended) {
    auto lock = std::make_unique<AsyncLock>();
    Gate first, second;
    QStringList order;
    auto holder = holdTurn(*lock, "a", first, order);
    auto waiter = holdTurn(*lock, "b", second, order);
    lock.reset();
    // No gate has opened yet, so the destruction of the lock alone has resumed the waiter.
    ASSERT_TRUE(waiter.isReady());
    EXPECT_TRUE(testing::thrownBy<Cancelled>(std::move(waiter)));
    first.open();
    EXPECT_EQ(order, (QStringList{"a in", "a out"}));
    EXPECT_TRUE(holder.isReady());
}

// A run that waits at its gate and then gives its value or throws.
struct Job {
    Gate gate;
    int runs = 0;
    // Read after the gate, so it tells whether the run was cancelled while it waited.
    bool sawCancelled = false;
    // Kept outside the coroutine so that a test can see a stop request while the work is still
    // suspended.
    std::stop_token stop;
    std::optional<QString> failure;

    // The flight is taken by value: the coroutine frame shares its ownership across the wait, even
    // when the SingleFlight is gone.
    QCoro::Task<QString> work(std::shared_ptr<const SingleFlight<QString>::Flight> flight) {
        ++runs;
        stop = flight->stopToken();
        co_await gate.wait();
        sawCancelled = flight->cancelled();
        if (failure) {
            throw std::runtime_error(failure->toStdString());
        }
        co_return QStringLiteral("value %1").arg(runs);
    }
};

// Turns a value or an error into one string, so the list shows who was answered, how and in which
// order.
QCoro::Task<> collect(SingleFlight<QString>& flight, Job& job, QStringList& results) {
    try {
        // A caller that joins a run passes its own work too, but that work is not started.
        SingleFlight<QString>::Work work = [&job](auto run) { return job.work(std::move(run)); };
        results.append(co_await flight.run(std::move(work)));
    } catch (const std::exception& error) {
        results.append(QStringLiteral("error ") + QString::fromUtf8(error.what()));
    }
}

TEST(SingleFlightTest, CallersWhileARunIsInFlightShareItsValue) {
    SingleFlight<QString> flight;
    Job job;
    QStringList results;
    auto a = collect(flight, job, results);
    auto b = collect(flight, job, results);
    EXPECT_TRUE(flight.running());
    EXPECT_EQ(job.runs, 1);
    job.gate.open();
    EXPECT_EQ(results, (QStringList{"value 1", "value 1"}));
    EXPECT_FALSE(flight.running());

    // An opened gate stays open, so it has to be closed again to hold the second run.
    job.gate.isOpen = false;
    auto c = collect(flight, job, results);
    EXPECT_EQ(job.runs, 2); // a finished run is never joined
    job.gate.open();
    EXPECT_EQ(results.last(), "value 2");
}

TEST(SingleFlightTest, EveryCallerGetsTheSameError) {
    SingleFlight<QString> flight;
    Job job;
    job.failure = QStringLiteral("refused");
    QStringList results;
    auto a = collect(flight, job, results);
    auto b = collect(flight, job, results);
    job.gate.open();
    EXPECT_EQ(results, (QStringList{"error refused", "error refused"}));
}

TEST(SingleFlightTest, ACancelledRunFailsItsCallersAtOnceAndTheNextCallStartsAnew) {
    SingleFlight<QString> flight;
    Job first;
    Job second;
    QStringList results;
    auto a = collect(flight, first, results);
    flight.cancel(std::make_exception_ptr(std::runtime_error("cancelled")));
    EXPECT_FALSE(flight.running());
    // The work is only asked to stop. It stays at its gate and notices the cancellation when it
    // resumes.
    EXPECT_TRUE(first.stop.stop_requested());
    EXPECT_TRUE(results.isEmpty()); // answered from the event loop, not inside cancel()
    QCoreApplication::processEvents();
    EXPECT_EQ(results, QStringList{"error cancelled"});

    auto b = collect(flight, second, results);
    EXPECT_EQ(second.runs, 1);
    first.gate.open();
    EXPECT_TRUE(first.sawCancelled);
    EXPECT_EQ(results, QStringList{"error cancelled"}); // the cancelled run's late value is dropped
    EXPECT_TRUE(flight.running());                      // the old run's end does not detach the new one
    second.gate.open();
    EXPECT_FALSE(second.sawCancelled);
    EXPECT_EQ(results, (QStringList{"error cancelled", "value 1"}));
}

TEST(SingleFlightTest, ADetachedRunStillAnswersItsCallers) {
    SingleFlight<QString> flight;
    Job first;
    Job second;
    QStringList results;
    auto a = collect(flight, first, results);
    // Unlike cancel(), this requests no stop and keeps the caller waiting for its value; it only
    // makes the next call start a new run.
    flight.detach();
    auto b = collect(flight, second, results);
    EXPECT_EQ(second.runs, 1);
    first.gate.open();
    EXPECT_FALSE(first.sawCancelled);
    EXPECT_EQ(results, QStringList{"value 1"});
    second.gate.open();
    // Both say "value 1" because each job counts its own runs.
    EXPECT_EQ(results, (QStringList{"value 1", "value 1"}));
}

TEST(SingleFlightTest, ARunOutlivesItsOwner) {
    auto flight = std::make_unique<SingleFlight<QString>>();
    Job job;
    QStringList results;
    auto a = collect(*flight, job, results);
    flight.reset();
    job.gate.open();
    EXPECT_EQ(results, QStringList{"value 1"});
}

} // namespace
} // namespace tolm
