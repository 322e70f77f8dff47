#include "TolmMac/UI/Shell/AwakeControllerMenuBar.h"

#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Awake/LidMonitor.h"

namespace tolm {

AwakeControllerMenuBar::AwakeControllerMenuBar(AwakeController& controller, QObject* parent)
    : MenuBarAwake(parent)
    , m_controller(controller) {
    for (const auto slice : {&AwakeController::settingsChanged, &AwakeController::helperStateChanged,
                             &AwakeController::planChanged, &AwakeController::holdingChanged,
                             &AwakeController::heldSinceChanged}) {
        connect(&controller, slice, this, &MenuBarAwake::changed);
    }
    connect(&controller.lid(), &LidMonitor::closedChanged, this, &MenuBarAwake::changed);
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
