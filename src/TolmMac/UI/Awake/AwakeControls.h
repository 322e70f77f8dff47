#pragma once

#include "TolmAwakeShared/ThermalState.h"
#include "TolmCore/AwakeSettings.h"
#include "TolmMac/Awake/HelperState.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

// What the lid-closed views read of lid-closed mode and the operations they call; `changed` follows every
// change of what they read.
class AwakeControls : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const AwakeSettings& settings() const = 0;
    virtual HelperState helperState() const = 0;
    virtual bool holding() const = 0;
    virtual std::optional<QString> lastError() const = 0;
    virtual std::optional<double> remaining() const = 0;
    virtual QString statusTitle() const = 0;

    virtual bool lidClosed() const = 0;
    // A fresh reading of whether the lid is closed; nothing on a machine without a lid.
    virtual std::optional<bool> readLidClosed() const = 0;
    virtual bool hasBattery() const = 0;
    virtual std::optional<qint64> batteryPercent() const = 0;
    virtual bool onExternalPower() const = 0;
    virtual ThermalState thermal() const = 0;
    // A session on this machine is busy.
    virtual bool tasksBusy() const = 0;

    virtual void turnOn(AwakeMode mode, std::optional<double> duration) = 0;
    virtual void extend(double seconds) = 0;
    virtual void installHelper() = 0;
    virtual void save(const AwakeSettings& settings) = 0;
    virtual void evaluate() = 0;
    virtual QCoro::Task<> refreshHelperStatus() = 0;
    // The page shows the lid, battery and heat: they are followed only while it does.
    virtual void setShown(bool shown) = 0;

Q_SIGNALS:
    void changed();
};

} // namespace tolm
