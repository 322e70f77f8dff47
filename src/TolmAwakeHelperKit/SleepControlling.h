#pragma once

#include <optional>

namespace tolm {

// Switches the system's sleep off and on and reads the setting.
class SleepControlling {
public:
    virtual ~SleepControlling() = default;
    // Throws HelperCommandError (or the launch failure) when the setting could not be changed.
    virtual void setSleepDisabled(bool disabled) = 0;
    // Absent when the setting could not be read; never throws.
    virtual std::optional<bool> readSleepDisabled() = 0;
    // Asks the system to sleep at once; throws like setSleepDisabled.
    virtual void sleepNow() = 0;
};

} // namespace tolm
