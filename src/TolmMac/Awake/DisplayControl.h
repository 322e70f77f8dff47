#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace tolm {

// The display's sleep: put it to sleep now, tell whether it sleeps, and declare user activity so that it
// wakes. None of them fails: a system without the means does nothing and reports the display awake.
class DisplayControl {
public:
    virtual ~DisplayControl() = default;

    // Starts the request and returns at once.
    virtual void sleepNow() = 0;
    virtual QCoro::Task<bool> isAsleep() = 0;
    virtual void declareUserActivity(const QString& name) = 0;
};

} // namespace tolm
