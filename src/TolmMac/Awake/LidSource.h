#pragma once

#include "TolmMac/Awake/LidProperty.h"

#include <functional>
#include <optional>

namespace tolm {

// The machine's lid switch: two Boolean properties and a stream of messages whenever something about the
// lid may have changed.
class LidSource {
public:
    virtual ~LidSource() = default;

    // The property's value, or nothing when there is no lid or the value cannot be read.
    virtual std::optional<bool> property(LidProperty property) = 0;
    // Delivers a message on the calling thread for every possible change, for the life of the source.
    // False when the machine offers no such messages; nothing is then registered.
    virtual bool subscribe(std::function<void()> onMessage) = 0;
    // Ends the subscription; a source that polls stops polling.
    virtual void unsubscribe() = 0;
};

} // namespace tolm
