#pragma once

#include "TolmMac/Awake/PowerSource.h"

namespace tolm {

// Power for tests: sources and heat set by hand, notifications sent by hand.
class FakePowerSource final : public PowerSource {
public:
    std::optional<QList<std::optional<QVariantMap>>> snapshot = QList<std::optional<QVariantMap>>{};
    ThermalState thermal = ThermalState::nominal;
    bool offersPowerNotifications = true;
    int snapshots = 0;

    std::optional<QList<std::optional<QVariantMap>>> sources() override {
        ++snapshots;
        return snapshot;
    }
    ThermalState thermalState() override { return thermal; }
    bool subscribePower(std::function<void()> onChange) override {
        if (!offersPowerNotifications) {
            return false;
        }
        m_onPower = std::move(onChange);
        return true;
    }
    void subscribeThermal(std::function<void()> onChange) override { m_onThermal = std::move(onChange); }

    void setBattery(QVariantMap description) { snapshot = QList<std::optional<QVariantMap>>{description}; }
    void notifyPower() {
        if (m_onPower) {
            m_onPower();
        }
    }
    void notifyThermal() {
        if (m_onThermal) {
            m_onThermal();
        }
    }

private:
    std::function<void()> m_onPower;
    std::function<void()> m_onThermal;
};

} // namespace tolm
