#pragma once

#include "TolmCore/Timer.h"

#include <QtGlobal>

#include <coroutine>
#include <functional>
#include <memory>
#include <stop_token>

namespace tolm {

// Schedules callbacks on the calling thread's event loop, injected so that tests fire them in virtual time.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> singleShot(qint64 delayMilliseconds, std::function<void()> callback) = 0;
};

// `co_await sleepFor(timers, ms)` resumes the coroutine after the delay. The timer lives in the coroutine's
// frame, so destroying a suspended coroutine cancels it. With a stop token the sleep also ends early, at once
// and on the thread that asked to stop, so an owner going away can let its sleeping coroutines finish
// instead of leaving them suspended for good.
class SleepAwaitable {
public:
    SleepAwaitable(TimerFactory& timers, qint64 delayMilliseconds, std::stop_token wake = {})
        : m_timers(timers)
        , m_delay(delayMilliseconds)
        , m_wake(std::move(wake)) {}

    bool await_ready() const noexcept { return m_wake.stop_requested(); }
    bool await_suspend(std::coroutine_handle<> handle) {
        m_timer = m_timers.singleShot(m_delay, [handle] { handle.resume(); });
        m_registering = true;
        m_early = std::make_unique<std::stop_callback<Wake>>(m_wake, Wake{this, handle});
        m_registering = false;
        if (m_wokeWhileRegistering) {
            m_timer.reset();
            return false;
        }
        return true;
    }
    void await_resume() noexcept {}

private:
    struct Wake {
        SleepAwaitable* sleep;
        std::coroutine_handle<> handle;
        void operator()() const {
            if (sleep->m_registering) {
                sleep->m_wokeWhileRegistering = true;
                return;
            }
            sleep->m_timer.reset();
            handle.resume();
        }
    };

    TimerFactory& m_timers;
    qint64 m_delay;
    std::stop_token m_wake;
    std::unique_ptr<Timer> m_timer;
    bool m_registering = false;
    bool m_wokeWhileRegistering = false;
    std::unique_ptr<std::stop_callback<Wake>> m_early;
};

inline SleepAwaitable sleepFor(TimerFactory& timers, qint64 delayMilliseconds, std::stop_token wake = {}) {
    return SleepAwaitable(timers, delayMilliseconds, std::move(wake));
}

} // namespace tolm
