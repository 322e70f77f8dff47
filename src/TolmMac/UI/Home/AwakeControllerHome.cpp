#include "TolmMac/UI/Home/AwakeControllerHome.h"

#include "TolmMac/Awake/AwakeController.h"

namespace tolm {

AwakeControllerHome::AwakeControllerHome(AwakeController& controller, QObject* parent)
    : HomeAwake(parent)
    , m_controller(controller) {
    for (const auto slice : {&AwakeController::settingsChanged, &AwakeController::holdingChanged,
                             &AwakeController::planChanged, &AwakeController::heldSinceChanged}) {
        connect(&controller, slice, this, &HomeAwake::changed);
    }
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
