/*
 * Adapts the application's lid-closed controller to the interface the menu bar reads. Getters ask
 * the controller on each call and nothing is cached here, so there is no second copy of the state
 * to keep in step. Change signals are relayed one to one and commands are forwarded unaltered.
 */
#include "TolmMac/UI/Shell/AwakeControllerMenuBar.h"

#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Awake/LidMonitor.h"

namespace tolm {

AwakeControllerMenuBar::AwakeControllerMenuBar(AwakeController& controller, QObject* parent)
    : MenuBarAwake(parent)
    , m_controller(controller) {
    // Each signal is connected straight to the inherited one, which is emitted in turn; Qt drops
    // the connections when either object is destroyed.
    connect(&controller, &AwakeController::settingsChanged, this, &MenuBarAwake::settingsChanged);
    connect(&controller, &AwakeController::helperStateChanged, this, &MenuBarAwake::helperStateChanged);
    connect(&controller, &AwakeController::planChanged, this, &MenuBarAwake::planChanged);
    connect(&controller, &AwakeController::holdingChanged, this, &MenuBarAwake::holdingChanged);
    connect(&controller, &AwakeController::heldSinceChanged, this, &MenuBarAwake::heldSinceChanged);
    // The lid has a monitor of its own, so its changes come from there; lidClosed() reads the same
    // monitor.
    connect(&controller.lid(), &LidMonitor::closedChanged, this, &MenuBarAwake::lidClosedChanged);
}

AwakeSettings AwakeControllerMenuBar::settings() const {
    return m_controller.settings();
}

HelperState AwakeControllerMenuBar::helperState() const {
    return m_controller.helperState();
}

AwakePlanState AwakeControllerMenuBar::plan() const {
    return m_controller.plan();
}

bool AwakeControllerMenuBar::holding() const {
    return m_controller.holding();
}

std::optional<double> AwakeControllerMenuBar::remaining() const {
    return m_controller.remaining();
}

bool AwakeControllerMenuBar::lidClosed() const {
    return m_controller.lid().closed();
}

// Mode and duration go on unchecked, an absent duration included; what they mean is left to the
// controller.
void AwakeControllerMenuBar::turnOn(AwakeMode mode, std::optional<double> duration) {
    m_controller.turnOn(mode, duration);
}

void AwakeControllerMenuBar::extend(double seconds) {
    m_controller.extend(seconds);
}

void AwakeControllerMenuBar::turnOff() {
    m_controller.turnOff();
}

} // namespace tolm
