/*
 * Keeps wall time and monotonic time as two numbers and runs due callbacks from advance(), on the
 * caller's stack. The clock and each timer handle share an entry: the handle marks it cancelled,
 * advance() marks it fired, and the next pass of advance() removes it.
 */
#include "testsupport/ManualClock.h"

#include <algorithm>

namespace tolm::testing {

namespace {

class ManualTimer final : public Timer {
public:
    explicit ManualTimer(std::shared_ptr<ManualClock::Entry> entry)
        : m_entry(std::move(entry)) {}
    // Dropping the handle cancels the timer, so the caller must keep it for as long as the
    // callback is wanted.
    ~ManualTimer() override { cancel(); }
    void cancel() override { m_entry->cancelled = true; }
    bool isActive() const override { return !m_entry->cancelled && !m_entry->fired; }

private:
    std::shared_ptr<ManualClock::Entry> m_entry;
};

} // namespace

ManualClock::ManualClock(qint64 startMilliseconds)
    : m_now(startMilliseconds) {}

std::unique_ptr<Timer> ManualClock::singleShot(qint64 delayMilliseconds, std::function<void()> callback) {
    auto entry = std::make_shared<Entry>();
    entry->due = m_monotonic + std::max<qint64>(0, delayMilliseconds);
    entry->order = m_nextOrder++;
    entry->callback = std::move(callback);
    m_entries.push_back(entry);
    return std::make_unique<ManualTimer>(entry);
}

void ManualClock::advance(qint64 milliseconds) {
    const qint64 target = m_monotonic + std::max<qint64>(0, milliseconds);
    for (;;) {
        // Swept and searched afresh in every round, because a callback may cancel timers or
        // schedule new ones. A new one due within the target still fires in this same advance.
        std::erase_if(m_entries, [](const auto& entry) { return entry->cancelled || entry->fired; });
        auto next =
            std::min_element(m_entries.begin(), m_entries.end(), [](const auto& left, const auto& right) {
                return left->due != right->due ? left->due < right->due : left->order < right->order;
            });
        if (next == m_entries.end() || (*next)->due > target) {
            break;
        }
        // Own reference to the entry: the callback may schedule a timer, which can reallocate
        // m_entries and invalidate the iterator.
        const std::shared_ptr<Entry> entry = *next;
        // Time moves to each deadline in turn. With timers due in 300 and 500, advance(400) fires
        // the first at +300, then adds the last 100 below, leaving the second 100 away. Wall time
        // grows by differences, so a shift from setWallTime is kept.
        m_now += entry->due - m_monotonic;
        m_monotonic = entry->due;
        entry->fired = true;
        auto callback = std::move(entry->callback);
        callback();
    }
    m_now += target - m_monotonic;
    m_monotonic = target;
}

int ManualClock::pendingTimers() const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& entry) {
        return !entry->cancelled && !entry->fired;
    }));
}

qint64 ManualClock::nextTimerIn() const {
    qint64 best = -1;
    for (const auto& entry : m_entries) {
        if (!entry->cancelled && !entry->fired && (best < 0 || entry->due - m_monotonic < best)) {
            best = entry->due - m_monotonic;
        }
    }
    return best;
}

} // namespace tolm::testing
