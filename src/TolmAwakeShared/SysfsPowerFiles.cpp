/*
 * Reads power supplies and thermal zones from sysfs-style directories given at construction. Each
 * query reads the files afresh, and small helpers turn a missing or malformed file into an absent
 * value, so one bad entry does not spoil the rest.
 */
#include "TolmAwakeShared/SysfsPowerFiles.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace tolm {

namespace {

// Reads at most 4096 bytes and trims the line end. An existing but empty file gives an empty
// string, not an absent value.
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

BatteryCharge readCharge(const QString& path) {
    for (const auto& [currentName, maximumName] :
         {std::pair{QStringLiteral("energy_now"), QStringLiteral("energy_full")},
          std::pair{QStringLiteral("charge_now"), QStringLiteral("charge_full")}}) {
        const auto current = readInteger(path + u'/' + currentName);
        const auto maximum = readInteger(path + u'/' + maximumName);
        // One file of a pair settles the choice, so energy and charge figures are never mixed. If
        // its partner is missing, ofCapacity reports the charge as unreadable.
        if (current || maximum) {
            return BatteryCharge::ofCapacity(current, maximum);
        }
    }
    // The capacity file already holds percent; over 100 it comes out unchanged, and a missing file
    // gives unreadable.
    return BatteryCharge::ofCapacity(readInteger(path + QStringLiteral("/capacity")), 100);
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

std::optional<PowerSupplyReading> SysfsPowerFiles::powerSupply() const {
    const QDir directory(m_powerSupply);
    if (!directory.exists()) {
        return std::nullopt;
    }
    std::optional<QString> battery;
    bool otherSupplyOnline = false;
    for (const QString& name : directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = directory.filePath(name);
        const QString type = readValue(path + QStringLiteral("/type")).value_or(QString());
        if (type == u"Battery") {
            // Scope "Device" marks the battery of a peripheral, such as a mouse, which does not
            // power the machine. Among the others the first by name wins, so BAT0 comes before
            // BAT1.
            if (!battery && readValue(path + QStringLiteral("/scope")).value_or(QString()) != u"Device") {
                battery = path;
            }
        } else if (!type.isEmpty() && readInteger(path + QStringLiteral("/online")).value_or(0) == 1) {
            otherSupplyOnline = true;
        }
    }
    if (!battery) {
        return PowerSupplyReading{BatteryCharge::absent(), true};
    }
    // A charging battery implies external power even when no other supply reports itself online.
    const bool charging = readValue(*battery + QStringLiteral("/status")).value_or(QString()) == u"Charging";
    return PowerSupplyReading{readCharge(*battery), charging || otherSupplyOnline};
}

// Compares each zone's temperature with its own trip points, both in the same unit. With passive
// at 95000, hot at 100000 and critical at 105000, a reading of 97000 is serious and 100000 is
// already critical. With no readable zone the result is nominal.
ThermalState SysfsPowerFiles::thermalState() const {
    ThermalState hottest = ThermalState::nominal;
    const QDir thermal(m_thermal);
    const auto names =
        thermal.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString base = thermal.filePath(name);
        const auto temperature = readInteger(base + QStringLiteral("/temp"));
        if (!temperature) {
            continue;
        }
        std::optional<qint64> criticalLimit;
        std::optional<qint64> passiveLimit;
        for (int trip = 0; trip < 32; ++trip) {
            const auto type = readValue(base + QStringLiteral("/trip_point_%1_type").arg(trip));
            // Trip points are numbered from 0, so the first missing type file ends the list.
            if (!type) {
                break;
            }
            const auto limit = readInteger(base + QStringLiteral("/trip_point_%1_temp").arg(trip));
            // A limit of zero or less is ignored; otherwise any ordinary temperature would exceed
            // it.
            if (!limit || *limit <= 0) {
                continue;
            }
            if (*type == u"hot" || *type == u"critical") {
                lower(criticalLimit, *limit);
            } else if (*type == u"passive") {
                lower(passiveLimit, *limit);
            }
        }
        if (criticalLimit && *temperature >= *criticalLimit) {
            return ThermalState::critical;
        }
        if (passiveLimit && *temperature >= *passiveLimit) {
            // The loop goes on after this, because a later zone may still be critical.
            hottest = ThermalState::serious;
        }
    }
    return hottest;
}

} // namespace tolm
