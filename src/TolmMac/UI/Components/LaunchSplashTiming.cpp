/*
 * Takes the splash from waiting to opening to finished, in that order: poll() stores the time at
 * which it found the opening condition met, and both reveal() and the end of the opening are
 * measured from that stored time.
 */
#include "TolmMac/UI/Components/LaunchSplashTiming.h"

#include <algorithm>

namespace tolm {

LaunchSplashTiming::LaunchSplashTiming(double started)
    : m_started(started) {}

double LaunchSplashTiming::openingDurationFor(bool reduceMotion) {
    return reduceMotion ? reducedOpeningDuration : openingDuration;
}

LaunchSplashTiming::Step LaunchSplashTiming::poll(double now, bool ready, bool reduceMotion) {
    if (m_finished) {
        return Step::finished;
    }
    if (!m_opening.has_value()) {
        const double elapsed = now - m_started;
        const bool opens = reduceMotion ? elapsed >= reducedOpening
                                        : (elapsed >= latestOpening || (elapsed >= earliestOpening && ready));
        if (opens) {
            // Taken from the poll, not from the threshold, so reveal() starts at 0: opened at 2.32
            // s, it gives 0.5 at 2.67 s.
            m_opening = now;
        }
    }
    if (m_opening.has_value() && now - *m_opening >= openingDurationFor(reduceMotion)) {
        m_finished = true;
        return Step::finished;
    }
    return m_opening.has_value() ? Step::opening : Step::waiting;
}

double LaunchSplashTiming::reveal(double now, bool reduceMotion) const {
    if (!m_opening.has_value()) {
        return 0;
    }
    return std::clamp((now - *m_opening) / openingDurationFor(reduceMotion), 0.0, 1.0);
}

} // namespace tolm
