/*
 * Runs a coroutine that nobody awaits, logging its failure instead of losing it, then reports the
 * end if the owner still exists.
 */
#include "TolmMac/Support/DetachedTask.h"

#include "TolmCore/Error.h"
#include "TolmMac/Support/Log.h"

#include <QObject>
#include <QPointer>

#include <exception>

namespace tolm {

namespace {

void logFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled&) {
        // A cancellation is asked for; it is no failure.
    } catch (const std::exception& error) {
        qCWarning(Log::app(), "work nobody awaits failed: %s", error.what());
    } catch (...) {
        qCWarning(Log::app(), "work nobody awaits failed with an unknown failure");
    }
}

// The parameters are taken by value so that they live in the coroutine's frame after the caller
// has returned.
QCoro::Task<> runGuarded(QPointer<const QObject> owner, std::function<QCoro::Task<>()> work,
                         std::function<void()> finished) {
    try {
        // Called inside the `try`, so that a throw before any task exists is logged too.
        QCoro::Task<> running = work();
        co_await std::move(running);
    } catch (...) {
        logFailure(std::current_exception());
    }
    // The owner may have been destroyed during the wait. `finished` also runs after a failure or
    // cancellation.
    if (owner && finished) {
        finished();
    }
}

} // namespace

void runDetached(const QObject* owner, std::function<QCoro::Task<>()> work, std::function<void()> finished) {
    if (!owner || !work) {
        return;
    }
    runGuarded(QPointer<const QObject>(owner), std::move(work), std::move(finished));
}

} // namespace tolm
