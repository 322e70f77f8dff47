#include "TolmMac/Awake/SysfsPowerMonitorSource.h"

#include "TolmCore/TimerFactory.h"

#include <QDir>
#include <QFile>

namespace tolm {

namespace {

std::optional<QString> readValue(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return QString::fromUtf8(file.read(4096)).trimmed();
}

std::optional<qint64> readInteger(const QString& path) {
    const auto text = readValue(path);
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void putCapacity(QVariantMap& description, const QString& battery) {
    for (const auto& [nowName, fullName] :
         {std::pair{QStringLiteral("energy_now"), QStringLiteral("energy_full")},
          std::pair{QStringLiteral("charge_now"), QStringLiteral("charge_full")}}) {
        const auto now = readInteger(battery + u'/' + nowName);
        const auto full = readInteger(battery + u'/' + fullName);
        if (now || full) {
            if (now) {
                description.insert(PowerSource::currentCapacityKey, *now);
            }
            if (full) {
                description.insert(PowerSource::maxCapacityKey, *full);
            }
            return;
        }
    }
    if (const auto capacity = readInteger(battery + QStringLiteral("/capacity"))) {
        description.insert(PowerSource::currentCapacityKey, *capacity);
        description.insert(PowerSource::maxCapacityKey, qint64(100));
    }
}

} // namespace

SysfsPowerMonitorSource::SysfsPowerMonitorSource(TimerFactory& timers, QString powerSupplyDirectory,
                                                 QString thermalDirectory)
    : m_timers(timers)
    , m_powerSupply(std::move(powerSupplyDirectory))
    , m_thermal(std::move(thermalDirectory)) {}

SysfsPowerMonitorSource::~SysfsPowerMonitorSource() = default;

std::optional<QList<std::optional<QVariantMap>>> SysfsPowerMonitorSource::sources() {
    const QDir supplies(m_powerSupply);
    if (!supplies.exists()) {
        return std::nullopt;
    }
    std::optional<QString> battery;
    bool otherOnline = false;
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = supplies.filePath(name);
        const QString type = readValue(path + QStringLiteral("/type")).value_or(QString());
        if (type == u"Battery") {
            // Batteries of devices (mice, keyboards) say so in their scope.
            if (!battery && readValue(path + QStringLiteral("/scope")).value_or(QString()) != u"Device") {
                battery = path;
            }
        } else if (!type.isEmpty() && readInteger(path + QStringLiteral("/online")).value_or(0) == 1) {
            otherOnline = true;
        }
    }
    QList<std::optional<QVariantMap>> list;
    if (battery) {
        QVariantMap description;
        description.insert(typeKey, internalBatteryType);
        description.insert(powerSourceStateKey, otherOnline ? acPowerState : batteryPowerState);
        description.insert(isChargingKey,
                           readValue(*battery + QStringLiteral("/status")).value_or(QString()) ==
                               u"Charging");
        putCapacity(description, *battery);
        list.append(description);
    }
    return list;
}

ThermalState SysfsPowerMonitorSource::thermalState() {
    ThermalState hottest = ThermalState::nominal;
    const QDir thermal(m_thermal);
    const auto zones =
        thermal.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& zone : zones) {
        const QString base = thermal.filePath(zone);
        const auto temperature = readInteger(base + QStringLiteral("/temp"));
        if (!temperature) {
            continue;
        }
        std::optional<qint64> criticalLimit;
        std::optional<qint64> passiveLimit;
        for (int trip = 0; trip < 32; ++trip) {
            const auto type = readValue(base + QStringLiteral("/trip_point_%1_type").arg(trip));
            if (!type) {
                break;
            }
            const auto limit = readInteger(base + QStringLiteral("/trip_point_%1_temp").arg(trip));
            if (!limit || *limit <= 0) {
                continue;
            }
            std::optional<qint64>* slot = nullptr;
            if (*type == u"hot" || *type == u"critical") {
                slot = &criticalLimit;
            } else if (*type == u"passive") {
                slot = &passiveLimit;
            } else {
                continue;
            }
            if (!*slot || *limit < **slot) {
                *slot = limit;
            }
        }
        if (criticalLimit && *temperature >= *criticalLimit) {
            return ThermalState::critical;
        }
        if (passiveLimit && *temperature >= *passiveLimit) {
            hottest = ThermalState::serious;
        }
    }
    return hottest;
}

bool SysfsPowerMonitorSource::subscribePower(std::function<void()> onChange) {
    m_onPower = std::move(onChange);
    m_lastSources = sources();
    schedulePoll();
    return true;
}

void SysfsPowerMonitorSource::subscribeThermal(std::function<void()> onChange) {
    m_onThermal = std::move(onChange);
    m_lastThermal = thermalState();
    schedulePoll();
}

void SysfsPowerMonitorSource::schedulePoll() {
    m_poll = m_timers.singleShot(pollMilliseconds, [this] {
        const auto power = sources();
        const ThermalState heat = thermalState();
        const bool powerChanged = m_onPower && power != m_lastSources;
        const bool heatChanged = m_onThermal && heat != m_lastThermal;
        m_lastSources = power;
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
