/*
 * Joins both clocks and the timer source in one object, with a shared instance for callers that
 * need no substitute.
 */
#pragma once

#include "TolmCore/Clock.h"
#include "TolmCore/TimerFactory.h"

namespace tolm {

// The real clocks and Qt timers.
class SystemClock final : public Clock, public TimerFactory {
public:
    qint64 nowMilliseconds() const override;
    qint64 monotonicMilliseconds() const override;
    std::unique_ptr<Timer> singleShot(qint64 delayMilliseconds, std::function<void()> callback) override;

    static SystemClock& shared();
};

} // namespace tolm
