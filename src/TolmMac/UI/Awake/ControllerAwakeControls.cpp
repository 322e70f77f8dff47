/*
 * Connects the lid-closed views to the running AwakeController through the AwakeControls
 * interface. Readings are fetched from the controller or from its lid and power monitors at each
 * call, and commands are handed on with their arguments unchanged. News travels the other way: the
 * constructor ties the signals of those three objects to the matching signals of this one. No
 * state is cached here, so a view that reads again after a signal gets what the controller holds
 * at that moment.
 */
#include "TolmMac/UI/Awake/ControllerAwakeControls.h"

#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Awake/LidMonitor.h"
#include "TolmMac/Awake/PowerMonitor.h"

namespace tolm {

// The controller is kept by reference and not owned, so it must outlive this object. The callback
// is moved in and kept for later calls.
ControllerAwakeControls::ControllerAwakeControls(AwakeController& controller, std::function<bool()> tasksBusy,
                                                 QObject* parent)
    : AwakeControls(parent)
    , m_controller(controller)
    , m_tasksBusy(std::move(tasksBusy)) {
    // Signal-to-signal connections: an emission by the controller is repeated by this object with
    // no slot in between. A change signal added to the interface needs its own line here, or the
    // views will not hear of it.
    connect(&controller, &AwakeController::settingsChanged, this, &AwakeControls::settingsChanged);
    connect(&controller, &AwakeController::helperStateChanged, this, &AwakeControls::helperStateChanged);
    connect(&controller, &AwakeController::helperStatusChanged, this, &AwakeControls::helperStatusChanged);
    connect(&controller, &AwakeController::planChanged, this, &AwakeControls::planChanged);
    connect(&controller, &AwakeController::holdingChanged, this, &AwakeControls::holdingChanged);
    connect(&controller, &AwakeController::workingChanged, this, &AwakeControls::workingChanged);
    connect(&controller, &AwakeController::lastErrorChanged, this, &AwakeControls::lastErrorChanged);
    connect(&controller, &AwakeController::lastEndChanged, this, &AwakeControls::lastEndChanged);
    connect(&controller, &AwakeController::heldSinceChanged, this, &AwakeControls::heldSinceChanged);
    // Lid and power changes are announced by the monitors themselves, so these two connect to them
    // and not to the controller.
    connect(&controller.lid(), &LidMonitor::closedChanged, this, &AwakeControls::lidClosedChanged);
    connect(&controller.power(), &PowerMonitor::readingChanged, this, &AwakeControls::powerChanged);
}

const AwakeSettings& ControllerAwakeControls::settings() const {
    return m_controller.settings();
}

HelperState ControllerAwakeControls::helperState() const {
    return m_controller.helperState();
}

bool ControllerAwakeControls::holding() const {
    return m_controller.holding();
}

std::optional<QString> ControllerAwakeControls::lastError() const {
    return m_controller.lastError();
}

std::optional<double> ControllerAwakeControls::remaining() const {
    return m_controller.remaining();
}

QString ControllerAwakeControls::statusTitle() const {
    return m_controller.statusTitle();
}

bool ControllerAwakeControls::lidClosed() const {
    return m_controller.lid().closed();
}

// Asks the monitor to read the lid property, where `lidClosed()` takes the monitor's `closed()`
// state. The result may be empty, and callers must handle that.
std::optional<bool> ControllerAwakeControls::readLidClosed() const {
    return m_controller.lid().read(LidProperty::closed);
}

bool ControllerAwakeControls::hasBattery() const {
    return m_controller.power().hasBattery();
}

std::optional<qint64> ControllerAwakeControls::batteryPercent() const {
    return m_controller.power().batteryPercent();
}

bool ControllerAwakeControls::onExternalPower() const {
    return m_controller.power().onExternalPower();
}

ThermalState ControllerAwakeControls::thermal() const {
    return m_controller.power().thermal();
}

// Calling an empty std::function throws, so it is tested first; without a callback the machine
// counts as not busy.
bool ControllerAwakeControls::tasksBusy() const {
    return m_tasksBusy && m_tasksBusy();
}

void ControllerAwakeControls::turnOn(AwakeMode mode, std::optional<double> duration) {
    m_controller.turnOn(mode, duration);
}

void ControllerAwakeControls::extend(double seconds) {
    m_controller.extend(seconds);
}

void ControllerAwakeControls::installHelper() {
    m_controller.installHelper();
}

void ControllerAwakeControls::save(const AwakeSettings& settings) {
    m_controller.save(settings);
}

void ControllerAwakeControls::evaluate() {
    m_controller.evaluate();
}

// Hands back the controller's task without awaiting it. A failure while it runs therefore surfaces
// where the caller awaits it, as in HelperCard::checkAgain.
QCoro::Task<> ControllerAwakeControls::refreshHelperStatus() {
    return m_controller.refreshHelperStatus();
}

void ControllerAwakeControls::setShown(bool shown) {
    m_controller.setMachineStateShown(shown);
}

} // namespace tolm
