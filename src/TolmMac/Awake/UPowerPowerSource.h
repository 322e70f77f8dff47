#pragma once

#include "TolmMac/Awake/PowerSource.h"
#include "TolmMac/Awake/SysfsPowerMonitorSource.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace tolm {

class TimerFactory;

// The power sources from the power daemon ("org.freedesktop.UPower"): "OnBattery" of the daemon and the
// charge ("Percentage") of its display device, a subscription listening for their PropertiesChanged
// signals. Heat has no such service: it comes from the kernel's thermal tree, polled only while subscribed.
class UPowerPowerSource final : public QObject, public PowerSource {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.UPower");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/UPower");
    static inline const QString interface = QStringLiteral("org.freedesktop.UPower");
    static inline const QString displayDevicePath =
        QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
    static inline const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
    static constexpr int callTimeoutMilliseconds = 2000;
    // The device "Type" of a battery.
    static constexpr uint batteryType = 2;

    UPowerPowerSource(QDBusConnection bus, TimerFactory& timers,
                      QString thermalDirectory = SysfsPowerFiles::defaultThermalDirectory,
                      QObject* parent = nullptr);
    ~UPowerPowerSource() override;

    std::optional<PowerSupplyReading> powerSupply() override;
    ThermalState thermalState() override;
    bool subscribePower(std::function<void()> onChange) override;
    void subscribeThermal(std::function<void()> onChange) override;
    void unsubscribe() override;

    // The reading from the daemon's and the display device's properties; nothing without "OnBattery".
    static std::optional<PowerSupplyReading> reading(const QVariantMap& daemon, const QVariantMap& device);

private Q_SLOTS:
    void propertiesChanged(const QString& changedInterface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    std::optional<QVariantMap> readAll(const QString& path, const QString& propertiesOf) const;
    void listen(bool on);

    QDBusConnection m_bus;
    // Only its thermal half is subscribed.
    SysfsPowerMonitorSource m_thermal;
    std::function<void()> m_onPower;
    bool m_listening = false;
};

} // namespace tolm
