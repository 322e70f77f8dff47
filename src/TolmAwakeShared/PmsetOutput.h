#pragma once

#include <QString>

#include <optional>

namespace tolm::PmsetOutput {

// The SleepDisabled setting from the sleep tool's "-g" output: the first line whose first field is
// exactly "SleepDisabled" and that has a second field decides ("1" on, "0" off, anything else absent).
std::optional<bool> sleepDisabled(const QString& text);

} // namespace tolm::PmsetOutput
