/*
 * Joins two separate queries, thermal state and power supply, into one reading, so its halves are
 * taken one after the other and not at the same instant.
 */
#include "TolmAwakeHelperKit/SysfsPowerSource.h"

#include <utility>

namespace tolm {

SysfsPowerSource::SysfsPowerSource(QString powerSupplyDirectory, QString thermalDirectory)
    : m_files(std::move(powerSupplyDirectory), std::move(thermalDirectory)) {}

PowerReading SysfsPowerSource::read() {
    PowerReading reading;
    // Any thermal result other than critical gives false.
    reading.thermalCritical = m_files.thermalState() == ThermalState::critical;
    const auto supply = m_files.powerSupply();
    reading.battery = supply ? supply->battery : BatteryCharge::absent();
    reading.onExternalPower = supply && supply->onExternalPower;
    return reading;
}

} // namespace tolm
