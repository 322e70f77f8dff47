#include "TolmMac/Support/AsyncLock.h"

#include "TolmCore/Error.h"

#include <utility>

namespace tolm {

struct AsyncLock::State {
    struct Waiter {
        std::coroutine_handle<> handle;
        Acquire::Outcome* outcome;
    };

    bool locked = false;
    std::deque<Waiter> waiters;

    void release() {
        if (waiters.empty()) {
            locked = false;
            return;
        }
        const Waiter next = waiters.front();
        waiters.pop_front();
        *next.outcome = Acquire::Outcome::handedOver;
        next.handle.resume();
    }
};

AsyncLock::AsyncLock()
    : m_state(std::make_shared<State>()) {}

AsyncLock::~AsyncLock() {
    // The state goes first, so that a waiter unwinding from here finds no lock to take or release.
    const std::deque<State::Waiter> waiters = std::exchange(m_state->waiters, {});
    m_state.reset();
    for (const State::Waiter& waiter : waiters) {
        *waiter.outcome = Acquire::Outcome::cancelled;
        waiter.handle.resume();
    }
}

bool AsyncLock::locked() const {
    return m_state->locked;
}

AsyncLock::Acquire AsyncLock::acquire() {
    return Acquire(m_state);
}

std::optional<AsyncLock::Guard> AsyncLock::tryAcquire() {
    if (m_state->locked) {
        return std::nullopt;
    }
    m_state->locked = true;
    return Guard(m_state);
}

// The lock is alive from `acquire()` until the awaiting coroutine suspends or resumes, which happen on its
// own thread and before anything else could destroy it.
bool AsyncLock::Acquire::await_ready() const noexcept {
    return !m_state.lock()->locked;
}

void AsyncLock::Acquire::await_suspend(std::coroutine_handle<> waiter) {
    m_state.lock()->waiters.push_back({waiter, &m_outcome});
}

AsyncLock::Guard AsyncLock::Acquire::await_resume() {
    switch (m_outcome) {
    case Outcome::cancelled:
        throw Cancelled();
    case Outcome::handedOver:
        // Resumed by a release: the lock is already ours.
        break;
    case Outcome::asked:
        // It was free when asked.
        m_state.lock()->locked = true;
        break;
    }
    return Guard(m_state);
}

AsyncLock::Guard::Guard(Guard&& other) noexcept
    : m_state(std::exchange(other.m_state, {})) {}

AsyncLock::Guard& AsyncLock::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        release();
        m_state = std::exchange(other.m_state, {});
    }
    return *this;
}

AsyncLock::Guard::~Guard() {
    release();
}

void AsyncLock::Guard::release() {
    if (const std::shared_ptr<State> state = std::exchange(m_state, {}).lock()) {
        state->release();
    }
}

} // namespace tolm
