#pragma once

#include <QString>

namespace tolm::DurationText {

// Seconds in words: "under a minute", "45 min", "1 h 5 min", "2 h", "3 days" (from 48 hours on).
QString spoken(double seconds);
// Seconds in short form: "42m" below an hour, "2.5h" below ten hours, "12h" from then on.
QString compactHours(double seconds);

} // namespace tolm::DurationText
