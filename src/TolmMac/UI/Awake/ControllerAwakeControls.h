/*
 * Declares the AwakeControls implementation that is backed by an AwakeController. Views can work
 * with the base class alone, while whoever creates this object supplies the controller and the
 * busy callback.
 */
#pragma once

#include "TolmMac/UI/Awake/AwakeControls.h"

#include <functional>

namespace tolm {

// A forward declaration is enough because only a reference is held here; the source file includes
// the full type to call it.
class AwakeController;

// The lid-closed views' window on the application's controller, its lid and power monitors, and the
// application's "this machine is busy".
class ControllerAwakeControls final : public AwakeControls {
    Q_OBJECT

public:
    ControllerAwakeControls(AwakeController& controller, std::function<bool()> tasksBusy,
                            QObject* parent = nullptr);

    const AwakeSettings& settings() const override;
    HelperState helperState() const override;
    bool holding() const override;
    std::optional<QString> lastError() const override;
    std::optional<double> remaining() const override;
    QString statusTitle() const override;
    bool lidClosed() const override;
    std::optional<bool> readLidClosed() const override;
    bool hasBattery() const override;
    std::optional<qint64> batteryPercent() const override;
    bool onExternalPower() const override;
    ThermalState thermal() const override;
    bool tasksBusy() const override;

    void turnOn(AwakeMode mode, std::optional<double> duration) override;
    void extend(double seconds) override;
    void installHelper() override;
    void save(const AwakeSettings& settings) override;
    void evaluate() override;
    QCoro::Task<> refreshHelperStatus() override;
    void setShown(bool shown) override;

private:
    // Not owned; every override except `tasksBusy()` goes through it, so it must stay alive as
    // long as this object.
    AwakeController& m_controller;
    // May be empty, in which case `tasksBusy()` answers false.
    std::function<bool()> m_tasksBusy;
};

} // namespace tolm
