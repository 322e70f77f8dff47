#include "TolmMac/Awake/SysfsPowerMonitorSource.h"

#include "TolmAwakeShared/SysfsPowerFiles.h"
#include "TolmCore/TimerFactory.h"

namespace tolm {

SysfsPowerMonitorSource::SysfsPowerMonitorSource(TimerFactory& timers, QString powerSupplyDirectory,
                                                 QString thermalDirectory)
    : m_timers(timers)
    , m_powerSupply(std::move(powerSupplyDirectory))
    , m_thermal(std::move(thermalDirectory)) {}

SysfsPowerMonitorSource::~SysfsPowerMonitorSource() = default;

std::optional<QList<std::optional<QVariantMap>>> SysfsPowerMonitorSource::sources() {
    const auto supplies = SysfsPowerFiles(m_powerSupply, m_thermal).supplies();
    if (!supplies) {
        return std::nullopt;
    }
    QList<std::optional<QVariantMap>> list;
    if (const auto& battery = supplies->battery) {
        QVariantMap description;
        description.insert(typeKey, internalBatteryType);
        description.insert(powerSourceStateKey,
                           supplies->otherSupplyOnline ? acPowerState : batteryPowerState);
        description.insert(isChargingKey, battery->charging);
        if (battery->current) {
            description.insert(currentCapacityKey, *battery->current);
        }
        if (battery->maximum) {
            description.insert(maxCapacityKey, *battery->maximum);
        }
        list.append(description);
    }
    return list;
}

ThermalState SysfsPowerMonitorSource::thermalState() {
    ThermalState hottest = ThermalState::nominal;
    for (const auto& zone : SysfsPowerFiles(m_powerSupply, m_thermal).thermalZones()) {
        if (zone.criticalLimit && zone.temperature >= *zone.criticalLimit) {
            return ThermalState::critical;
        }
        if (zone.passiveLimit && zone.temperature >= *zone.passiveLimit) {
            hottest = ThermalState::serious;
        }
    }
    return hottest;
}

bool SysfsPowerMonitorSource::subscribePower(std::function<void()> onChange) {
    m_onPower = std::move(onChange);
    m_lastSources = sources();
    schedulePoll();
    return true;
}

void SysfsPowerMonitorSource::subscribeThermal(std::function<void()> onChange) {
    m_onThermal = std::move(onChange);
    m_lastThermal = thermalState();
    schedulePoll();
}

void SysfsPowerMonitorSource::schedulePoll() {
    m_poll = m_timers.singleShot(pollMilliseconds, [this] {
        const auto power = sources();
        const ThermalState heat = thermalState();
        const bool powerChanged = m_onPower && power != m_lastSources;
        const bool heatChanged = m_onThermal && heat != m_lastThermal;
        m_lastSources = power;
        m_lastThermal = heat;
        schedulePoll();
        if (powerChanged) {
            m_onPower();
        }
        if (heatChanged) {
            m_onThermal();
        }
    });
}

} // namespace tolm
