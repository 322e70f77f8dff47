#pragma once

#include "TolmCore/AwakePlanState.h"
#include "TolmCore/AwakeSettings.h"
#include "TolmMac/Awake/HelperState.h"

#include <QObject>

#include <optional>

namespace tolm {

// What the menu-bar panel reads of lid-closed mode and the three one-click operations it calls; each slice
// announces its own change.
class MenuBarAwake : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual AwakeSettings settings() const = 0;
    virtual HelperState helperState() const = 0;
    virtual AwakePlanState plan() const = 0;
    virtual bool holding() const = 0;
    // Seconds left in the timed mode; it moves with the plan and with the start of the hold.
    virtual std::optional<double> remaining() const = 0;
    virtual bool lidClosed() const = 0;

    virtual void turnOn(AwakeMode mode, std::optional<double> duration) = 0;
    virtual void extend(double seconds) = 0;
    virtual void turnOff() = 0;

Q_SIGNALS:
    void settingsChanged();
    void helperStateChanged();
    void planChanged();
    void holdingChanged();
    void heldSinceChanged();
    void lidClosedChanged();
};

} // namespace tolm
