#pragma once

#include "TolmAwakeShared/ThermalState.h"

#include <QObject>

#include <optional>

namespace tolm {

class PowerSource;

// The internal battery's charge, whether there is one, whether the machine runs on external power, and how
// hot it runs. It interprets nothing: which levels matter is for the controller and the daemon.
class PowerMonitor final : public QObject {
    Q_OBJECT

public:
    explicit PowerMonitor(PowerSource& source, QObject* parent = nullptr);

    std::optional<qint64> batteryPercent() const { return m_batteryPercent; }
    bool hasBattery() const { return m_hasBattery; }
    bool onExternalPower() const { return m_onExternalPower; }
    ThermalState thermal() const { return m_thermal; }
    bool started() const { return m_started; }

    // Reads power and heat once and subscribes to their notifications; does nothing once started.
    void start();
    // Reads heat and the power sources now.
    void refresh();

Q_SIGNALS:
    // Any of the four readings changed, whichever read saw it.
    void readingChanged();

private:
    void readPowerSources();
    void setThermal(ThermalState thermal);

    PowerSource& m_source;
    std::optional<qint64> m_batteryPercent;
    bool m_hasBattery = false;
    bool m_onExternalPower = true;
    ThermalState m_thermal;
    bool m_started = false;
};

} // namespace tolm
