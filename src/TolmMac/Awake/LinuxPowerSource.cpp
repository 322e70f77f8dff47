/*
 * Forwards power and heat calls to one backend, so both kinds of reading and both subscriptions
 * come from the same object. The first call other than unsubscribe makes the choice, and it holds
 * until this object is destroyed, even if the power daemon comes or goes later.
 */
#include "TolmMac/Awake/LinuxPowerSource.h"

#include "TolmMac/Awake/SysfsPowerMonitorSource.h"
#include "TolmMac/Awake/SystemBus.h"
#include "TolmMac/Awake/UPowerPowerSource.h"

#include <QDBusConnection>

namespace tolm {

LinuxPowerSource::LinuxPowerSource(TimerFactory& timers)
    : m_timers(timers) {}

LinuxPowerSource::~LinuxPowerSource() = default;

PowerSource& LinuxPowerSource::chosen() {
    if (!m_chosen) {
        if (SystemBus::findable(QProcessEnvironment::systemEnvironment())) {
            QDBusConnection bus = QDBusConnection::systemBus();
            if (SystemBus::serviceRuns(bus, UPowerPowerSource::service)) {
                m_chosen = std::make_unique<UPowerPowerSource>(bus, m_timers);
            }
        }
        // Reached with nothing chosen in two cases: the bus is not findable, or it is but the
        // daemon's service does not run there.
        if (!m_chosen) {
            m_chosen = std::make_unique<SysfsPowerMonitorSource>(m_timers);
        }
    }
    return *m_chosen;
}

std::optional<PowerSupplyReading> LinuxPowerSource::powerSupply() {
    return chosen().powerSupply();
}

ThermalState LinuxPowerSource::thermalState() {
    return chosen().thermalState();
}

bool LinuxPowerSource::subscribePower(std::function<void()> onChange) {
    return chosen().subscribePower(std::move(onChange));
}

void LinuxPowerSource::subscribeThermal(std::function<void()> onChange) {
    chosen().subscribeThermal(std::move(onChange));
}

void LinuxPowerSource::unsubscribe() {
    // With no backend chosen there is no subscription to end, and calling chosen() here would
    // create one for nothing.
    if (m_chosen) {
        m_chosen->unsubscribe();
    }
}

} // namespace tolm
