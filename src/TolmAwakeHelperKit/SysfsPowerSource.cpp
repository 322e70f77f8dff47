#include "TolmAwakeHelperKit/SysfsPowerSource.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <optional>

namespace tolm {

namespace {

std::optional<QString> readValue(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(4096);
    return QString::fromUtf8(bytes).trimmed();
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

struct Supply {
    QString path;
    QString type;
};

// Whole percent of now over full, halves away from zero, not clamped.
qint64 percentOf(qint64 now, qint64 full) {
    return static_cast<qint64>(std::round(static_cast<double>(now) / static_cast<double>(full) * 100.0));
}

PowerReading::Battery batteryCharge(const QString& path) {
    for (const auto& [nowName, fullName] :
         {std::pair{QStringLiteral("energy_now"), QStringLiteral("energy_full")},
          std::pair{QStringLiteral("charge_now"), QStringLiteral("charge_full")}}) {
        const auto now = readInteger(path + u'/' + nowName);
        const auto full = readInteger(path + u'/' + fullName);
        if (now || full) {
            if (!now || !full || *full < 1) {
                return PowerReading::Battery::unreadableCharge();
            }
            return PowerReading::Battery::charge(percentOf(*now, *full));
        }
    }
    if (const auto capacity = readInteger(path + QStringLiteral("/capacity"))) {
        return PowerReading::Battery::charge(*capacity);
    }
    return PowerReading::Battery::unreadableCharge();
}

} // namespace

SysfsPowerSource::SysfsPowerSource(QString powerSupplyDirectory, QString thermalDirectory)
    : m_powerSupply(std::move(powerSupplyDirectory))
    , m_thermal(std::move(thermalDirectory)) {}

bool SysfsPowerSource::thermalCritical() const {
    const QDir thermal(m_thermal);
    const auto zones =
        thermal.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& zone : zones) {
        const QString base = thermal.filePath(zone);
        const auto temperature = readInteger(base + QStringLiteral("/temp"));
        if (!temperature) {
            continue;
        }
        std::optional<qint64> limit;
        for (int trip = 0; trip < 32; ++trip) {
            const auto type = readValue(base + QStringLiteral("/trip_point_%1_type").arg(trip));
            if (!type) {
                break;
            }
            if (*type != u"hot" && *type != u"critical") {
                continue;
            }
            const auto tripTemperature = readInteger(base + QStringLiteral("/trip_point_%1_temp").arg(trip));
            if (tripTemperature && *tripTemperature > 0 && (!limit || *tripTemperature < *limit)) {
                limit = tripTemperature;
            }
        }
        if (limit && *temperature >= *limit) {
            return true;
        }
    }
    return false;
}

PowerReading SysfsPowerSource::read() {
    PowerReading reading;
    reading.thermalCritical = thermalCritical();

    const QDir supplies(m_powerSupply);
    if (!supplies.exists()) {
        reading.battery = PowerReading::Battery::absent();
        reading.onExternalPower = false;
        return reading;
    }
    std::optional<QString> battery;
    bool mainsOnline = false;
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = supplies.filePath(name);
        const QString type = readValue(path + QStringLiteral("/type")).value_or(QString());
        if (type == u"Battery") {
            // Batteries of devices (mice, keyboards) say so in their scope.
            if (!battery && readValue(path + QStringLiteral("/scope")).value_or(QString()) != u"Device") {
                battery = path;
            }
        } else if (!type.isEmpty() && readInteger(path + QStringLiteral("/online")).value_or(0) == 1) {
            mainsOnline = true;
        }
    }
    if (!battery) {
        reading.battery = PowerReading::Battery::absent();
        reading.onExternalPower = true;
        return reading;
    }
    const bool charging = readValue(*battery + QStringLiteral("/status")).value_or(QString()) == u"Charging";
    reading.onExternalPower = charging || mainsOnline;
    reading.battery = batteryCharge(*battery);
    return reading;
}

} // namespace tolm
