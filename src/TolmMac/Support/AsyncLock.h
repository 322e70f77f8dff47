#pragma once

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

namespace tolm {

// A mutual exclusion for coroutines on one thread: `co_await lock.acquire()` gives a `Guard` once every
// earlier holder has let go, in the order they asked. Releasing hands the lock straight to the next waiter.
// Waiters still queued when the lock is destroyed resume at once and fail with `Cancelled`, so that none is
// left suspended; a guard that outlives its lock releases nothing.
class AsyncLock {
    struct State;

public:
    // Holds the lock until it is released or destroyed.
    class Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

        bool owns() const { return !m_state.expired(); }
        void release();

    private:
        friend class AsyncLock;
        explicit Guard(std::weak_ptr<State> state)
            : m_state(std::move(state)) {}

        std::weak_ptr<State> m_state;
    };

    class Acquire {
    public:
        enum class Outcome { asked, handedOver, cancelled };

        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        Guard await_resume();

    private:
        friend class AsyncLock;
        explicit Acquire(std::weak_ptr<State> state)
            : m_state(std::move(state)) {}

        std::weak_ptr<State> m_state;
        Outcome m_outcome = Outcome::asked;
    };

    AsyncLock();
    ~AsyncLock();
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;

    bool locked() const;
    // Awaitable; resumes holding the lock, or throws `Cancelled` when the lock is destroyed first.
    Acquire acquire();
    // The lock at once, or nothing when it is held.
    std::optional<Guard> tryAcquire();

private:
    std::shared_ptr<State> m_state;
};

} // namespace tolm
