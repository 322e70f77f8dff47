#pragma once

#include <QtGlobal>

#include <optional>

namespace tolm {

// The internal battery's charge as both programs read it.
struct BatteryCharge {
    enum class Kind {
        percent,    // the internal battery's charge in whole percent
        none,       // the machine has no internal battery
        unreadable, // a battery exists but its charge could not be read
    };
    Kind kind = Kind::none;
    qint64 percent = 0; // meaningful for `percent` only

    static BatteryCharge charge(qint64 value) { return {Kind::percent, value}; }
    static BatteryCharge absent() { return {Kind::none, 0}; }
    static BatteryCharge unreadableCharge() { return {Kind::unreadable, 0}; }

    // Whole percent of current over maximum, halves away from zero and not clamped; unreadable when either
    // is missing or the maximum is below 1.
    static BatteryCharge ofCapacity(std::optional<qint64> current, std::optional<qint64> maximum);

    friend bool operator==(const BatteryCharge& left, const BatteryCharge& right) {
        return left.kind == right.kind && (left.kind != Kind::percent || left.percent == right.percent);
    }
};

} // namespace tolm
