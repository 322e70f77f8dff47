#include "TolmMac/Awake/PowerMonitor.h"

#include "TolmMac/Awake/PowerSource.h"

#include <QPointer>

#include <cmath>
#include <tuple>

namespace tolm {

namespace {

// A whole JSON-like integer: the number types a power-source description carries.
std::optional<qint64> integerValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

PowerMonitor::PowerMonitor(PowerSource& source, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_thermal(source.thermalState()) {}

void PowerMonitor::start() {
    if (m_started) {
        return;
    }
    refresh();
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
    m_started = true;
}

void PowerMonitor::refresh() {
    const auto before = std::tuple(m_batteryPercent, m_hasBattery, m_onExternalPower, m_thermal);
    m_thermal = m_source.thermalState();
    readPowerSources();
    if (before != std::tuple(m_batteryPercent, m_hasBattery, m_onExternalPower, m_thermal)) {
        Q_EMIT readingChanged();
    }
}

void PowerMonitor::readPowerSources() {
    const auto sources = m_source.sources();
    if (!sources) {
        return;
    }
    std::optional<QVariantMap> battery;
    for (const auto& description : *sources) {
        if (description && description->value(PowerSource::typeKey).typeId() == QMetaType::QString &&
            description->value(PowerSource::typeKey).toString() == PowerSource::internalBatteryType) {
            battery = description;
            break;
        }
    }
    if (!battery) {
        m_hasBattery = false;
        m_onExternalPower = true;
        m_batteryPercent.reset();
    } else {
        m_hasBattery = true;
        const QVariant state = battery->value(PowerSource::powerSourceStateKey);
        const QVariant charging = battery->value(PowerSource::isChargingKey);
        if (state.typeId() == QMetaType::QString && state.toString() == PowerSource::acPowerState) {
            m_onExternalPower = true;
        } else if (charging.typeId() == QMetaType::Bool) {
            m_onExternalPower = charging.toBool();
        } else {
            m_onExternalPower = false;
        }
        const auto current = integerValue(battery->value(PowerSource::currentCapacityKey));
        const auto maximum = integerValue(battery->value(PowerSource::maxCapacityKey));
        if (current && maximum && *maximum >= 1) {
            // std::round takes halves away from zero.
            m_batteryPercent = static_cast<qint64>(
                std::round(static_cast<double>(*current) / static_cast<double>(*maximum) * 100.0));
        }
    }
}

void PowerMonitor::setThermal(ThermalState thermal) {
    if (thermal != m_thermal) {
        m_thermal = thermal;
        Q_EMIT readingChanged();
    }
}

} // namespace tolm
