#pragma once

#include "TolmAwakeShared/ThermalState.h"
#include "TolmCore/AwakeSettings.h"
#include "TolmMac/Awake/HelperState.h"

#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

// What the lid-closed views read of lid-closed mode and the operations they call. Each slice of the
// controller announces its own change under the controller's name for it; the status title and the time left
// follow the plan, the work, the hold and its ends.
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

    using Slice = void (AwakeControls::*)();
    // Every slice's signal, for a view that redraws all it shows on any change.
    static QList<Slice> slices() {
        return {&AwakeControls::settingsChanged,     &AwakeControls::helperStateChanged,
                &AwakeControls::helperStatusChanged, &AwakeControls::planChanged,
                &AwakeControls::holdingChanged,      &AwakeControls::workingChanged,
                &AwakeControls::lastErrorChanged,    &AwakeControls::lastEndChanged,
                &AwakeControls::heldSinceChanged,    &AwakeControls::lidClosedChanged,
                &AwakeControls::powerChanged,        &AwakeControls::tasksBusyChanged};
    }

Q_SIGNALS:
    void settingsChanged();
    void helperStateChanged();
    void helperStatusChanged();
    void planChanged();
    void holdingChanged();
    void workingChanged();
    void lastErrorChanged();
    void lastEndChanged();
    void heldSinceChanged();
    void lidClosedChanged();
    // The battery, the power source or the heat.
    void powerChanged();
    void tasksBusyChanged();
};

} // namespace tolm
