/*
 * Suspends a coroutine at co_await wait() until open() resumes it on the opener's stack. An opened
 * gate lets later waits straight through, and it remembers one waiter at a time.
 */
#pragma once

#include <coroutine>
#include <utility>

namespace tolm::testing {

// Holds a coroutine until the test opens it.
struct Gate {
    bool isOpen = false;
    std::coroutine_handle<> waiter;

    struct Awaiter {
        Gate& gate;
        bool await_ready() const noexcept { return gate.isOpen; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { gate.waiter = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{*this}; }
    void open() {
        isOpen = true;
        if (auto handle = std::exchange(waiter, {})) {
            handle.resume();
        }
    }
};

} // namespace tolm::testing
