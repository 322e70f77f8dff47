#pragma once

#include "TolmMac/Awake/ThermalState.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tolm {

// The machine's power sources and heat. Each source is described by a dictionary under the system's own
// keys ("Type", "Power Source State", "Is Charging", "Current Capacity", "Max Capacity").
class PowerSource {
public:
    virtual ~PowerSource() = default;

    static inline const QString typeKey = QStringLiteral("Type");
    static inline const QString internalBatteryType = QStringLiteral("InternalBattery");
    static inline const QString powerSourceStateKey = QStringLiteral("Power Source State");
    static inline const QString acPowerState = QStringLiteral("AC Power");
    static inline const QString batteryPowerState = QStringLiteral("Battery Power");
    static inline const QString isChargingKey = QStringLiteral("Is Charging");
    static inline const QString currentCapacityKey = QStringLiteral("Current Capacity");
    static inline const QString maxCapacityKey = QStringLiteral("Max Capacity");

    // The sources in order, a missing description as nothing; nothing at all when no snapshot can be taken.
    virtual std::optional<QList<std::optional<QVariantMap>>> sources() = 0;
    virtual ThermalState thermalState() = 0;
    // Notifications on the calling thread for the life of the source. False when power-source notifications
    // cannot be had; thermal notifications are registered either way.
    virtual bool subscribePower(std::function<void()> onChange) = 0;
    virtual void subscribeThermal(std::function<void()> onChange) = 0;
};

} // namespace tolm
