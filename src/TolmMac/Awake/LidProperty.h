#pragma once

namespace tolm {

// What can be read of the lid switch.
enum class LidProperty {
    closed,      // the lid is closed
    causesSleep, // closing the lid puts the machine to sleep
};

} // namespace tolm
