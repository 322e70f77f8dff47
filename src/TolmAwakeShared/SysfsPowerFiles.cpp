#include "TolmAwakeShared/SysfsPowerFiles.h"

#include <QDir>
#include <QFile>

#include <utility>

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

SysfsPowerFiles::Battery readBattery(const QString& path) {
    SysfsPowerFiles::Battery battery;
    battery.charging = readValue(path + QStringLiteral("/status")).value_or(QString()) == u"Charging";
    for (const auto& [currentName, maximumName] :
         {std::pair{QStringLiteral("energy_now"), QStringLiteral("energy_full")},
          std::pair{QStringLiteral("charge_now"), QStringLiteral("charge_full")}}) {
        battery.current = readInteger(path + u'/' + currentName);
        battery.maximum = readInteger(path + u'/' + maximumName);
        if (battery.current || battery.maximum) {
            return battery;
        }
    }
    if (const auto capacity = readInteger(path + QStringLiteral("/capacity"))) {
        battery.current = capacity;
        battery.maximum = 100;
    }
    return battery;
}

void lower(std::optional<qint64>& limit, qint64 candidate) {
    if (!limit || candidate < *limit) {
        limit = candidate;
    }
}

} // namespace

SysfsPowerFiles::SysfsPowerFiles(QString powerSupplyDirectory, QString thermalDirectory)
    : m_powerSupply(std::move(powerSupplyDirectory))
    , m_thermal(std::move(thermalDirectory)) {}

std::optional<SysfsPowerFiles::Supplies> SysfsPowerFiles::supplies() const {
    const QDir directory(m_powerSupply);
    if (!directory.exists()) {
        return std::nullopt;
    }
    Supplies supplies;
    std::optional<QString> battery;
    for (const QString& name : directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = directory.filePath(name);
        const QString type = readValue(path + QStringLiteral("/type")).value_or(QString());
        if (type == u"Battery") {
            // Batteries of devices (mice, keyboards) say so in their scope.
            if (!battery && readValue(path + QStringLiteral("/scope")).value_or(QString()) != u"Device") {
                battery = path;
            }
        } else if (!type.isEmpty() && readInteger(path + QStringLiteral("/online")).value_or(0) == 1) {
            supplies.otherSupplyOnline = true;
        }
    }
    if (battery) {
        supplies.battery = readBattery(*battery);
    }
    return supplies;
}

QList<SysfsPowerFiles::ThermalZone> SysfsPowerFiles::thermalZones() const {
    QList<ThermalZone> zones;
    const QDir thermal(m_thermal);
    const auto names =
        thermal.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString base = thermal.filePath(name);
        const auto temperature = readInteger(base + QStringLiteral("/temp"));
        if (!temperature) {
            continue;
        }
        ThermalZone zone;
        zone.temperature = *temperature;
        for (int trip = 0; trip < 32; ++trip) {
            const auto type = readValue(base + QStringLiteral("/trip_point_%1_type").arg(trip));
            if (!type) {
                break;
            }
            const auto limit = readInteger(base + QStringLiteral("/trip_point_%1_temp").arg(trip));
            if (!limit || *limit <= 0) {
                continue;
            }
            if (*type == u"hot" || *type == u"critical") {
                lower(zone.criticalLimit, *limit);
            } else if (*type == u"passive") {
                lower(zone.passiveLimit, *limit);
            }
        }
        zones.append(zone);
    }
    return zones;
}

} // namespace tolm
