#pragma once

#include <QTimer>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace tolm {

// One run of some work at a time, shared by every caller that asks while it runs: the first caller starts
// it, the later ones join, and all of them get the same value or the same error. The run goes on when a
// caller or the owner goes away. Used on one thread.
template <typename T> class SingleFlight {
public:
    // What the work may ask about its own run.
    class Flight {
    public:
        // Set by `cancel()`: the owner has moved on and the work's result must not be kept.
        bool cancelled() const { return m_cancelled; }
        // Requested by `cancel()`: whatever the work is waiting for can be abandoned.
        std::stop_token stopToken() const { return m_stop.get_token(); }

    private:
        friend class SingleFlight;

        bool m_cancelled = false;
        std::stop_source m_stop;
        bool m_done = false;
        std::optional<T> m_value;
        std::exception_ptr m_error;
        std::vector<std::coroutine_handle<>> m_waiters;
    };
    using Work = std::function<QCoro::Task<T>(std::shared_ptr<const Flight>)>;

    SingleFlight() = default;
    SingleFlight(const SingleFlight&) = delete;
    SingleFlight& operator=(const SingleFlight&) = delete;

    bool running() const { return m_slot->current != nullptr; }

    // Joins the run in flight, else starts `work`; gives its value or throws its error. Build `work` before
    // the `co_await`: GCC 12 destroys a closure made inside the awaited expression twice.
    QCoro::Task<T> run(Work work) {
        std::shared_ptr<Flight> flight = m_slot->current;
        if (!flight) {
            flight = std::make_shared<Flight>();
            m_slot->current = flight;
            drive(m_slot, flight, std::move(work));
        }
        co_return co_await Wait(flight);
    }

    // Ends the run in flight: its callers fail with `error` at once (resumed from the event loop, once the
    // state change that cancelled it is complete), the work is asked to stop and whatever it gives later is
    // dropped, and the next `run` starts a new one.
    void cancel(std::exception_ptr error) {
        const std::shared_ptr<Flight> flight = std::exchange(m_slot->current, nullptr);
        if (!flight) {
            return;
        }
        flight->m_cancelled = true;
        if (!flight->m_done) {
            flight->m_done = true;
            flight->m_error = std::move(error);
            QTimer::singleShot(0, [waiters = std::exchange(flight->m_waiters, {})] {
                for (const std::coroutine_handle<> waiter : waiters) {
                    waiter.resume();
                }
            });
        }
        flight->m_stop.request_stop();
    }

    // Lets the next `run` start a new one while the run in flight goes on for its own callers.
    void detach() { m_slot->current.reset(); }

private:
    struct Slot {
        std::shared_ptr<Flight> current;
    };

    class Wait {
    public:
        explicit Wait(std::shared_ptr<Flight> flight)
            : m_flight(std::move(flight)) {}
        bool await_ready() const noexcept { return m_flight->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) { m_flight->m_waiters.push_back(waiter); }
        T await_resume() {
            if (m_flight->m_error) {
                std::rethrow_exception(m_flight->m_error);
            }
            // A copy: every caller reads the same value.
            return T(*m_flight->m_value);
        }

    private:
        std::shared_ptr<Flight> m_flight;
    };

    // Not awaited by anyone: it keeps the run alive on its own and catches everything.
    static QCoro::Task<> drive(std::weak_ptr<Slot> slot, std::shared_ptr<Flight> flight, Work work) {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await work(flight));
        } catch (...) {
            error = std::current_exception();
        }
        if (flight->m_done) {
            // Cancelled: its callers have been answered already.
            co_return;
        }
        flight->m_value = std::move(value);
        flight->m_error = error;
        flight->m_done = true;
        if (const std::shared_ptr<Slot> owner = slot.lock(); owner && owner->current == flight) {
            owner->current.reset();
        }
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(flight->m_waiters, {});
        for (const std::coroutine_handle<> waiter : waiters) {
            waiter.resume();
        }
    }

    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};

} // namespace tolm
