/*
 * Serves power and heat readings from fields and counts each time they are read. Power and thermal
 * changes have separate callbacks, which run only when the test calls the matching notify method;
 * setting a value alone announces nothing.
 */
#pragma once

#include "TolmMac/Awake/PowerSource.h"

namespace tolm {

// Power for tests: readings and heat set by hand, notifications sent by hand.
class FakePowerSource final : public PowerSource {
public:
    // Starts as a default reading rather than an empty optional, so a test must clear it to play a
    // supply that gives no reading.
    std::optional<PowerSupplyReading> reading = PowerSupplyReading{};
    ThermalState thermal = ThermalState::nominal;
    bool offersPowerNotifications = true;
    int readings = 0;
    int thermalReadings = 0;

    std::optional<PowerSupplyReading> powerSupply() override {
        ++readings;
        return reading;
    }
    ThermalState thermalState() override {
        ++thermalReadings;
        return thermal;
    }
    bool subscribePower(std::function<void()> onChange) override {
        // Only power notifications can be refused; the thermal subscription has no such switch.
        if (!offersPowerNotifications) {
            return false;
        }
        m_onPower = std::move(onChange);
        return true;
    }
    void subscribeThermal(std::function<void()> onChange) override { m_onThermal = std::move(onChange); }
    void unsubscribe() override {
        m_onPower = nullptr;
        m_onThermal = nullptr;
    }
    // Either callback is enough: with power refused but thermal accepted this is still true.
    bool subscribed() const { return m_onPower || m_onThermal; }

    void setBattery(BatteryCharge charge, bool onExternalPower = false) {
        reading = PowerSupplyReading{charge, onExternalPower};
    }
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
