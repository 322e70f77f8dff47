#include "TolmMac/Support/AsyncLock.h"

#include <utility>

namespace tolm {

struct AsyncLock::State {
    struct Waiter {
        std::coroutine_handle<> handle;
        bool* handedOver;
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
        *next.handedOver = true;
        next.handle.resume();
    }
};

AsyncLock::AsyncLock()
    : m_state(std::make_shared<State>()) {}

AsyncLock::~AsyncLock() {
    m_state->waiters.clear();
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
    m_state.lock()->waiters.push_back({waiter, &m_handedOver});
}

AsyncLock::Guard AsyncLock::Acquire::await_resume() {
    // Resumed by a release, the lock is already ours; otherwise it was free when asked.
    if (!m_handedOver) {
        m_state.lock()->locked = true;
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
