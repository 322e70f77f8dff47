#pragma once

#include "TolmMac/Awake/SleepInhibitor.h"

namespace tolm {

// An "idle" block inhibitor of the login manager on the system bus; it lasts as long as its descriptor.
class LogindSleepInhibitor final : public SleepInhibitor {
public:
    std::unique_ptr<Token> begin(const QString& reason) override;
};

} // namespace tolm
