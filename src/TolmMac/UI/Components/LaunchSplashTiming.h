#pragma once

#include <optional>

namespace tolm {

// When the launch splash opens and when it is done, polled every 30 ms. Times are seconds on a monotonic
// clock. Without reduced motion it opens once ready after 2.3 s, or at 4.5 s in any case, and is done 0.7 s
// after opening; with reduced motion it opens at 0.45 s and is done 0.2 s later.
class LaunchSplashTiming {
public:
    enum class Step { waiting, opening, finished };

    static constexpr double pollSeconds = 0.03;
    static constexpr double earliestOpening = 2.3;
    static constexpr double latestOpening = 4.5;
    static constexpr double reducedOpening = 0.45;
    static constexpr double openingDuration = 0.7;
    static constexpr double reducedOpeningDuration = 0.2;

    explicit LaunchSplashTiming(double started);

    // One pass of the timing loop at now; finished is reported once.
    Step poll(double now, bool ready, bool reduceMotion);

    double started() const { return m_started; }
    std::optional<double> opening() const { return m_opening; }
    bool isFinished() const { return m_finished; }
    // Opening progress at now, 0 to 1; 0 before the opening.
    double reveal(double now, bool reduceMotion) const;

    static double openingDurationFor(bool reduceMotion);

private:
    double m_started;
    std::optional<double> m_opening;
    bool m_finished = false;
};

} // namespace tolm
