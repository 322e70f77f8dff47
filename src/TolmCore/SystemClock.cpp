/*
 * Supplies real time and one-shot Qt timers behind the clock and timer interfaces. Wall time
 * follows the system clock and can jump when that is set, while the monotonic reading never goes
 * back and suits measuring durations. singleShot wraps a QTimer in a handle that stops it on
 * destruction, so the caller must keep the handle for as long as the callback is wanted. The timer
 * fires only while the event loop of its thread runs.
 */
#include "TolmCore/SystemClock.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace tolm {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer(qint64 delayMilliseconds, std::function<void()> callback)
        : m_timer(new QTimer) {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        // QTimer takes an int here, so a delay of 3,000,000,000 ms becomes 2,147,483,647 (about
        // 24.8 days) and -5 becomes 0.
        const qint64 bounded = std::clamp<qint64>(delayMilliseconds, 0, std::numeric_limits<int>::max());
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(callback));
        m_timer->start(static_cast<int>(bounded));
    }

    ~QtTimer() override {
        if (m_timer) {
            m_timer->stop();
            // The callback may be what destroys this handle; let the timer outlive its own signal.
            m_timer->deleteLater();
        }
    }

    void cancel() override {
        if (m_timer) {
            m_timer->stop();
        }
    }

    bool isActive() const override { return m_timer && m_timer->isActive(); }

private:
    QPointer<QTimer> m_timer;
};

} // namespace

qint64 SystemClock::nowMilliseconds() const {
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 SystemClock::monotonicMilliseconds() const {
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

std::unique_ptr<Timer> SystemClock::singleShot(qint64 delayMilliseconds, std::function<void()> callback) {
    return std::make_unique<QtTimer>(delayMilliseconds, std::move(callback));
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

} // namespace tolm
