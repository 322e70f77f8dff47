#pragma once

#include "TolmCore/Clock.h"
#include "TolmCore/TimerFactory.h"

#include <memory>
#include <vector>

namespace tolm::testing {

// Virtual time: nothing moves until the test advances it; due timers fire in order of their deadline
// (then of scheduling), each at its own moment.
class ManualClock final : public Clock, public TimerFactory {
public:
    explicit ManualClock(qint64 startMilliseconds = 1'700'000'000'000);

    qint64 nowMilliseconds() const override { return m_now; }
    qint64 monotonicMilliseconds() const override { return m_monotonic; }
    std::unique_ptr<Timer> singleShot(qint64 delayMilliseconds, std::function<void()> callback) override;

    void advance(qint64 milliseconds);
    // Moves wall time alone, as when the user changes the system clock.
    void setWallTime(qint64 milliseconds) { m_now = milliseconds; }
    // Fires timers that are due now (a zero delay) without moving time.
    void runDue() { advance(0); }
    int pendingTimers() const;
    // Milliseconds until the next timer fires, or -1 when none is pending.
    qint64 nextTimerIn() const;

    struct Entry {
        qint64 due = 0;
        quint64 order = 0;
        std::function<void()> callback;
        bool cancelled = false;
        bool fired = false;
    };

private:
    qint64 m_now;
    qint64 m_monotonic = 1'000'000;
    quint64 m_nextOrder = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace tolm::testing
