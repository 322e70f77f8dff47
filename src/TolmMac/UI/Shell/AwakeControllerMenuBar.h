/*
 * Declares the adapter that presents a lid-closed controller as a MenuBarAwake; it stores only a
 * reference to the controller and no state of its own.
 */
#pragma once

#include "TolmMac/UI/Shell/MenuBarAwake.h"

namespace tolm {

class AwakeController;

// The menu-bar panel's view of the application's lid-closed controller and its lid.
class AwakeControllerMenuBar final : public MenuBarAwake {
    Q_OBJECT

public:
    explicit AwakeControllerMenuBar(AwakeController& controller, QObject* parent = nullptr);

    AwakeSettings settings() const override;
    HelperState helperState() const override;
    AwakePlanState plan() const override;
    bool holding() const override;
    // Empty whenever the controller's own answer is empty.
    std::optional<double> remaining() const override;
    bool lidClosed() const override;

    void turnOn(AwakeMode mode, std::optional<double> duration) override;
    void extend(double seconds) override;
    void turnOff() override;

private:
    // Not owned: the controller must outlive this object, since every getter and command uses it
    // without a check.
    AwakeController& m_controller;
};

} // namespace tolm
