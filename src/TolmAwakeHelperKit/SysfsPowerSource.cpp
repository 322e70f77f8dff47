#include "TolmAwakeHelperKit/SysfsPowerSource.h"

#include "TolmAwakeShared/SysfsPowerFiles.h"

#include <cmath>

namespace tolm {

namespace {

// Whole percent of now over full, halves away from zero, not clamped.
qint64 percentOf(qint64 now, qint64 full) {
    return static_cast<qint64>(std::round(static_cast<double>(now) / static_cast<double>(full) * 100.0));
}

PowerReading::Battery batteryCharge(const SysfsPowerFiles::Battery& battery) {
    if (!battery.current || !battery.maximum || *battery.maximum < 1) {
        return PowerReading::Battery::unreadableCharge();
    }
    return PowerReading::Battery::charge(percentOf(*battery.current, *battery.maximum));
}

} // namespace

SysfsPowerSource::SysfsPowerSource(QString powerSupplyDirectory, QString thermalDirectory)
    : m_powerSupply(std::move(powerSupplyDirectory))
    , m_thermal(std::move(thermalDirectory)) {}

bool SysfsPowerSource::thermalCritical() const {
    for (const auto& zone : SysfsPowerFiles(m_powerSupply, m_thermal).thermalZones()) {
        if (zone.criticalLimit && zone.temperature >= *zone.criticalLimit) {
            return true;
        }
    }
    return false;
}

PowerReading SysfsPowerSource::read() {
    PowerReading reading;
    reading.thermalCritical = thermalCritical();
    const auto supplies = SysfsPowerFiles(m_powerSupply, m_thermal).supplies();
    if (!supplies || !supplies->battery) {
        reading.battery = PowerReading::Battery::absent();
        reading.onExternalPower = supplies.has_value();
        return reading;
    }
    reading.onExternalPower = supplies->battery->charging || supplies->otherSupplyOnline;
    reading.battery = batteryCharge(*supplies->battery);
    return reading;
}

} // namespace tolm
