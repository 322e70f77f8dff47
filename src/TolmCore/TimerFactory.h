#pragma once

#include "TolmCore/Timer.h"

#include <QtGlobal>

#include <coroutine>
#include <functional>
#include <memory>

namespace tolm {

// Schedules callbacks on the calling thread's event loop, injected so that tests fire them in virtual time.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> singleShot(qint64 delayMilliseconds, std::function<void()> callback) = 0;
};

// `co_await sleepFor(timers, ms)` resumes the coroutine after the delay. The timer lives in the coroutine's
// frame, so destroying a suspended coroutine cancels it.
class SleepAwaitable {
public:
    SleepAwaitable(TimerFactory& timers, qint64 delayMilliseconds)
        : m_timers(timers)
        , m_delay(delayMilliseconds) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_timer = m_timers.singleShot(m_delay, [handle] { handle.resume(); });
    }
    void await_resume() noexcept {}

private:
    TimerFactory& m_timers;
    qint64 m_delay;
    std::unique_ptr<Timer> m_timer;
};

inline SleepAwaitable sleepFor(TimerFactory& timers, qint64 delayMilliseconds) {
    return SleepAwaitable(timers, delayMilliseconds);
}

} // namespace tolm
