/*
 * Passes each HomeAwake call straight to an AwakeController and relays four of its change signals
 * under the same names. It keeps no copy of the state, so a read gives what the controller answers
 * at that moment.
 */
#include "TolmMac/UI/Home/AwakeControllerHome.h"

#include "TolmMac/Awake/AwakeController.h"

namespace tolm {

AwakeControllerHome::AwakeControllerHome(AwakeController& controller, QObject* parent)
    : HomeAwake(parent)
    , m_controller(controller) {
    // Signals are connected to signals, so no slot is needed. The controller is held by reference
    // and must outlive this object.
    connect(&controller, &AwakeController::settingsChanged, this, &HomeAwake::settingsChanged);
    connect(&controller, &AwakeController::holdingChanged, this, &HomeAwake::holdingChanged);
    connect(&controller, &AwakeController::planChanged, this, &HomeAwake::planChanged);
    connect(&controller, &AwakeController::heldSinceChanged, this, &HomeAwake::heldSinceChanged);
}

AwakeSettings AwakeControllerHome::settings() const {
    return m_controller.settings();
}

bool AwakeControllerHome::holding() const {
    return m_controller.holding();
}

std::optional<double> AwakeControllerHome::remaining() const {
    return m_controller.remaining();
}

void AwakeControllerHome::save(const AwakeSettings& settings) {
    m_controller.save(settings);
}

void AwakeControllerHome::evaluate() {
    m_controller.evaluate();
}

} // namespace tolm
