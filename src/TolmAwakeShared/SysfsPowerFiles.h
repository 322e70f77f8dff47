#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// Reads the kernel's power-supply and thermal trees as they stand; each program turns the readings into its
// own form. Files that are missing or unreadable count as absent.
class SysfsPowerFiles {
public:
    struct Battery {
        bool charging = false;
        // From energy_now/energy_full or charge_now/charge_full, whichever pair has a file; else from
        // capacity, out of 100.
        std::optional<qint64> current;
        std::optional<qint64> maximum;
    };

    struct Supplies {
        // The machine's own battery; batteries of devices such as mice are left out.
        std::optional<Battery> battery;
        // A supply other than a battery (mains, USB) is online.
        bool otherSupplyOnline = false;
    };

    struct ThermalZone {
        qint64 temperature = 0;
        // The lowest positive trip point of type "hot" or "critical".
        std::optional<qint64> criticalLimit;
        // The lowest positive trip point of type "passive".
        std::optional<qint64> passiveLimit;
    };

    SysfsPowerFiles(QString powerSupplyDirectory, QString thermalDirectory);

    // Nothing when the power-supply tree itself is missing.
    std::optional<Supplies> supplies() const;
    // The zones that report a temperature.
    QList<ThermalZone> thermalZones() const;

private:
    QString m_powerSupply;
    QString m_thermal;
};

} // namespace tolm
