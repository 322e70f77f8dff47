#pragma once

#include "TolmCore/AwakeSettings.h"

#include <QObject>

#include <optional>

namespace tolm {

// What the home lid-closed card reads and calls of the lid-closed controller; each slice announces its own
// change.
class HomeAwake : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual AwakeSettings settings() const = 0;
    virtual bool holding() const = 0;
    // Seconds left in the timed mode; it moves with the plan and with the start of the hold.
    virtual std::optional<double> remaining() const = 0;
    virtual void save(const AwakeSettings& settings) = 0;
    virtual void evaluate() = 0;

Q_SIGNALS:
    void settingsChanged();
    void holdingChanged();
    void planChanged();
    void heldSinceChanged();
};

} // namespace tolm
