#pragma once

#include "TolmCore/AwakePlanState.h"
#include "TolmCore/AwakeSettings.h"
#include "TolmMac/Awake/HelperState.h"

#include <QObject>

#include <optional>

namespace tolm {

// What the menu-bar panel reads of lid-closed mode and the three one-click operations it calls; `changed`
// follows every change of what it reads.
class MenuBarAwake : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual AwakeSettings settings() const = 0;
    virtual HelperState helperState() const = 0;
    virtual AwakePlanState plan() const = 0;
    virtual bool holding() const = 0;
    // Seconds left in the timed mode.
    virtual std::optional<double> remaining() const = 0;
    virtual bool lidClosed() const = 0;

    virtual void turnOn(AwakeMode mode, std::optional<double> duration) = 0;
    virtual void extend(double seconds) = 0;
    virtual void turnOff() = 0;

Q_SIGNALS:
    void changed();
};

} // namespace tolm
