#pragma once

namespace tolm {

// A scheduled callback. Destroying the handle cancels it.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

} // namespace tolm
