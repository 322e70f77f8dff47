#pragma once

#include "TolmAwakeHelperKit/ClientPolicy.h"

#include <functional>

namespace tolm {

// Decides whether the process at the other end of a connection may start, renew or release a hold.
class HoldAuthorizing {
public:
    virtual ~HoldAuthorizing() = default;
    // Calls `done` exactly once, at once or later on this thread, unless this object is destroyed first.
    virtual void authorize(const PeerCredentials& peer, std::function<void(bool allowed)> done) = 0;
};

} // namespace tolm
