/*
 * Serves power and heat from kernel files and detects changes by polling them. Both subscriptions
 * share one single-shot timer, which each poll arms again, and each has its own callback and last
 * value to compare with. Unsubscribing drops the timer and both callbacks together.
 */
#include "TolmMac/Awake/SysfsPowerMonitorSource.h"

#include "TolmCore/TimerFactory.h"

#include <utility>

namespace tolm {

SysfsPowerMonitorSource::SysfsPowerMonitorSource(TimerFactory& timers, QString powerSupplyDirectory,
                                                 QString thermalDirectory)
    : m_timers(timers)
    , m_files(std::move(powerSupplyDirectory), std::move(thermalDirectory)) {}

SysfsPowerMonitorSource::~SysfsPowerMonitorSource() = default;

std::optional<PowerSupplyReading> SysfsPowerMonitorSource::powerSupply() {
    return m_files.powerSupply();
}

ThermalState SysfsPowerMonitorSource::thermalState() {
    return m_files.thermalState();
}

bool SysfsPowerMonitorSource::subscribePower(std::function<void()> onChange) {
    m_onPower = std::move(onChange);
    // The baseline for the first poll, so that only changes after this point are reported.
    m_lastPower = powerSupply();
    schedulePoll();
    return true;
}

void SysfsPowerMonitorSource::subscribeThermal(std::function<void()> onChange) {
    m_onThermal = std::move(onChange);
    m_lastThermal = thermalState();
    // Replaces any timer set by subscribePower, so one poll serves both; it then comes 5000 ms
    // after this call.
    schedulePoll();
}

void SysfsPowerMonitorSource::unsubscribe() {
    m_poll.reset();
    m_onPower = nullptr;
    m_onThermal = nullptr;
}

void SysfsPowerMonitorSource::schedulePoll() {
    m_poll = m_timers.singleShot(pollMilliseconds, [this] {
        // Only what is subscribed is read.
        const auto power = m_onPower ? powerSupply() : m_lastPower;
        const ThermalState heat = m_onThermal ? thermalState() : m_lastThermal;
        // Compares whole optional readings: going from unreadable to readable, or back, is a
        // change as well.
        const bool powerChanged = m_onPower && power != m_lastPower;
        const bool heatChanged = m_onThermal && heat != m_lastThermal;
        // Both values are stored before either callback runs, so the next poll does not report the
        // same change again.
        m_lastPower = power;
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
