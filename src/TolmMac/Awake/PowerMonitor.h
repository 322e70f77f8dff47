#pragma once

#include "TolmAwakeShared/ThermalState.h"

#include <QObject>

#include <optional>

namespace tolm {

class PowerSource;

// The internal battery's charge, whether there is one, whether the machine runs on external power, and how
// hot it runs. It interprets nothing: which levels matter is for the controller and the daemon. Nothing is
// read before start(); notifications are followed only while the readings are watched (a source without
// notifications of its own polls for them).
class PowerMonitor final : public QObject {
    Q_OBJECT

public:
    explicit PowerMonitor(PowerSource& source, QObject* parent = nullptr);

    std::optional<qint64> batteryPercent() const { return m_batteryPercent; }
    bool hasBattery() const { return m_hasBattery; }
    bool onExternalPower() const { return m_onExternalPower; }
    ThermalState thermal() const { return m_thermal; }
    bool started() const { return m_started; }
    bool watched() const { return m_watched; }

    // Reads power and heat once and, while watched, subscribes to their notifications; does nothing once
    // started.
    void start();
    // Watched from the start unless told otherwise; after start() a watch subscribes (reading afresh) and
    // its end unsubscribes.
    void setWatched(bool watched);
    // Reads heat and the power sources now.
    void refresh();

Q_SIGNALS:
    // Any of the four readings changed, whichever read saw it.
    void readingChanged();

private:
    void subscribe();
    void readPowerSources();
    void setThermal(ThermalState thermal);

    PowerSource& m_source;
    std::optional<qint64> m_batteryPercent;
    bool m_hasBattery = false;
    bool m_onExternalPower = true;
    ThermalState m_thermal = ThermalState::nominal;
    bool m_started = false;
    bool m_watched = true;
    bool m_subscribed = false;
};

} // namespace tolm
