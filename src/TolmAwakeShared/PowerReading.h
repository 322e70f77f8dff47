#pragma once

#include <QtGlobal>

namespace tolm {

// One sample of the power state.
struct PowerReading {
    struct Battery {
        enum class Kind {
            percent,    // the internal battery's charge in whole percent
            none,       // the machine has no internal battery
            unreadable, // a battery exists but its charge could not be read
        };
        Kind kind = Kind::none;
        qint64 percent = 0; // meaningful for `percent` only

        static Battery charge(qint64 value) { return {Kind::percent, value}; }
        static Battery absent() { return {Kind::none, 0}; }
        static Battery unreadableCharge() { return {Kind::unreadable, 0}; }

        friend bool operator==(const Battery& left, const Battery& right) {
            return left.kind == right.kind && (left.kind != Kind::percent || left.percent == right.percent);
        }
    };

    Battery battery;
    bool onExternalPower = false;
    bool thermalCritical = false;

    friend bool operator==(const PowerReading&, const PowerReading&) = default;
};

} // namespace tolm
