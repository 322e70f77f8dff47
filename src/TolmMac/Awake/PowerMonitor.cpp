/*
 * Holds the latest readings of a PowerSource and signals when one of them differs from before. A
 * subscription exists only while the monitor is both started and watched, and start() and
 * setWatched() keep to that between them. A power notification re-reads everything, a thermal one
 * only the heat.
 */
#include "TolmMac/Awake/PowerMonitor.h"

#include "TolmMac/Awake/PowerSource.h"

#include <QPointer>

#include <tuple>

namespace tolm {

PowerMonitor::PowerMonitor(PowerSource& source, QObject* parent)
    : QObject(parent)
    , m_source(source) {}

void PowerMonitor::start() {
    if (m_started) {
        return;
    }
    refresh();
    if (m_watched) {
        subscribe();
    }
    // Set last, so that a readingChanged handler calling setWatched() during the refresh above
    // only records the flag, which start() then checks before it subscribes.
    m_started = true;
}

void PowerMonitor::setWatched(bool watched) {
    if (watched == m_watched) {
        return;
    }
    m_watched = watched;
    if (!m_started) {
        return;
    }
    if (watched && !m_subscribed) {
        // Changes went unnoticed while nothing was subscribed, so the readings are brought up to
        // date first.
        refresh();
        subscribe();
    } else if (!watched && m_subscribed) {
        m_source.unsubscribe();
        m_subscribed = false;
    }
}

void PowerMonitor::subscribe() {
    m_subscribed = true;
    // The source is not owned here and may still hold these callbacks after the monitor is
    // destroyed; the QPointer is null by then and they do nothing.
    QPointer<PowerMonitor> self(this);
    m_source.subscribePower([self] {
        if (self) {
            self->refresh();
        }
    });
    m_source.subscribeThermal([self] {
        if (self) {
            self->setThermal(self->m_source.thermalState());
        }
    });
}

void PowerMonitor::refresh() {
    // Comparing all four values as one snapshot gives a single signal even when several change in
    // one read.
    const auto before = std::tuple(m_batteryPercent, m_hasBattery, m_onExternalPower, m_thermal);
    m_thermal = m_source.thermalState();
    readPowerSources();
    if (before != std::tuple(m_batteryPercent, m_hasBattery, m_onExternalPower, m_thermal)) {
        Q_EMIT readingChanged();
    }
}

void PowerMonitor::readPowerSources() {
    const auto reading = m_source.powerSupply();
    // An unreadable supply leaves the earlier power readings as they are.
    if (!reading) {
        return;
    }
    // A machine without a battery must be on external power, whatever the reading says. If a
    // battery at 40 percent disappears, the charge becomes empty rather than staying at 40.
    if (reading->battery.kind == BatteryCharge::Kind::none) {
        m_hasBattery = false;
        m_onExternalPower = true;
        m_batteryPercent.reset();
        return;
    }
    m_hasBattery = true;
    m_onExternalPower = reading->onExternalPower;
    // An unreadable charge keeps the last one read.
    if (reading->battery.kind == BatteryCharge::Kind::percent) {
        m_batteryPercent = reading->battery.percent;
    }
}

void PowerMonitor::setThermal(ThermalState thermal) {
    if (thermal != m_thermal) {
        m_thermal = thermal;
        Q_EMIT readingChanged();
    }
}

} // namespace tolm
