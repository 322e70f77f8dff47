/*
 * Reads mains and battery state from the power daemon with blocking D-Bus calls and leaves heat to
 * a sysfs monitor. powerSupply() fetches the properties of the daemon and of its display device,
 * and reading() combines them. After subscribePower() the change signals of both objects lead to
 * the subscriber's callback, which is given no values and has to ask for a new reading itself.
 */
#include "TolmMac/Awake/UPowerPowerSource.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <cmath>

namespace tolm {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

UPowerPowerSource::UPowerPowerSource(QDBusConnection bus, TimerFactory& timers, QString thermalDirectory,
                                     QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_thermal(timers, SysfsPowerFiles::defaultPowerSupplyDirectory, std::move(thermalDirectory)) {}

UPowerPowerSource::~UPowerPowerSource() {
    listen(false);
}

std::optional<QVariantMap> UPowerPowerSource::readAll(const QString& path,
                                                      const QString& propertiesOf) const {
    if (!m_bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("GetAll"));
    call << propertiesOf;
    // Blocks the calling thread for at most 2000 ms; powerSupply() makes two such calls, so it can
    // take about four seconds in the worst case.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMilliseconds);
    // The property map arrives still packed as a QDBusArgument. Anything else is refused before
    // the cast, and the empty check must come before constFirst().
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        reply.arguments().constFirst().metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst().value<QDBusArgument>());
}

std::optional<PowerSupplyReading> UPowerPowerSource::reading(const QVariantMap& daemon,
                                                             const QVariantMap& device) {
    const QVariant onBattery = daemon.value(QStringLiteral("OnBattery"));
    // The type is checked because a missing value would convert to false and pass for mains power.
    if (onBattery.metaType() != QMetaType::fromType<bool>()) {
        return std::nullopt;
    }
    const QVariant present = device.value(QStringLiteral("IsPresent"));
    const QVariant type = device.value(QStringLiteral("Type"));
    // An empty device map fails these tests, so a display device that could not be read counts as
    // no battery.
    const bool battery = present.metaType() == QMetaType::fromType<bool>() && present.toBool() &&
                         type.metaType() == QMetaType::fromType<uint>() && type.toUInt() == batteryType;
    if (!battery) {
        // Without a battery the reading says mains power, whatever "OnBattery" holds.
        return PowerSupplyReading{BatteryCharge::absent(), true};
    }
    const QVariant percentage = device.value(QStringLiteral("Percentage"));
    // NaN, infinite and negative values are called unreadable instead of being rounded into a
    // false charge; a valid 79.6 becomes 80.
    const bool readable = percentage.metaType() == QMetaType::fromType<double>() &&
                          std::isfinite(percentage.toDouble()) && percentage.toDouble() >= 0;
    return PowerSupplyReading{readable ? BatteryCharge::charge(std::llround(percentage.toDouble()))
                                       : BatteryCharge::unreadableCharge(),
                              !onBattery.toBool()};
}

std::optional<PowerSupplyReading> UPowerPowerSource::powerSupply() {
    const std::optional<QVariantMap> daemon = readAll(objectPath, interface);
    if (!daemon) {
        return std::nullopt;
    }
    // Only the daemon's answer is required; a failed device read becomes an empty map.
    return reading(*daemon, readAll(displayDevicePath, deviceInterface).value_or(QVariantMap()));
}

ThermalState UPowerPowerSource::thermalState() {
    return m_thermal.thermalState();
}

bool UPowerPowerSource::subscribePower(std::function<void()> onChange) {
    listen(true);
    // The callback is stored only when both signal matches were made. A further call while
    // listening just replaces the callback.
    if (!m_listening) {
        return false;
    }
    m_onPower = std::move(onChange);
    return true;
}

void UPowerPowerSource::subscribeThermal(std::function<void()> onChange) {
    m_thermal.subscribeThermal(std::move(onChange));
}

void UPowerPowerSource::unsubscribe() {
    // Without a callback propertiesChanged() returns at once, so a signal that still arrives has
    // no effect.
    m_onPower = nullptr;
    listen(false);
    m_thermal.unsubscribe();
}

void UPowerPowerSource::listen(bool on) {
    if (on == m_listening) {
        return;
    }
    bool done = true;
    // "done" is tested last on purpose: put first, a failure on one path would skip the second
    // path altogether.
    for (const QString& path : {objectPath, displayDevicePath}) {
        done = (on ? m_bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"),
                                   this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)))
                   : m_bus.disconnect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"),
                                      this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)))) &&
               done;
    }
    // After listen(false) this is false even if a disconnect failed.
    m_listening = on && done;
}

void UPowerPowerSource::propertiesChanged(const QString& changedInterface, const QVariantMap& changed,
                                          const QStringList& invalidated) {
    if (!m_onPower) {
        return;
    }
    // A property may be announced with its new value or only listed as invalidated; both mean that
    // it changed.
    const auto mentions = [&](const QString& name) {
        return changed.contains(name) || invalidated.contains(name);
    };
    // One slot serves both objects, so a property counts only under its own interface. Changes of
    // other properties do not wake the subscriber.
    if ((changedInterface == interface && mentions(QStringLiteral("OnBattery"))) ||
        (changedInterface == deviceInterface &&
         (mentions(QStringLiteral("Percentage")) || mentions(QStringLiteral("IsPresent")) ||
          mentions(QStringLiteral("State"))))) {
        m_onPower();
    }
}

} // namespace tolm
