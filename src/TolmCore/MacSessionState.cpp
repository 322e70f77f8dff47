/*
 * Converts states to and from their raw strings through one table, so both directions agree. The
 * words shown to the user come from label() and are separate: busy is "busy" as a raw value but
 * "Working" as a label.
 */
#include "TolmCore/MacSessionState.h"

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// This specialization has to stand before the first use of the table for this enum, which the
// functions below make.
template <> struct RawValueTable<MacSessionState> {
    static constexpr std::array cases{
        std::pair{MacSessionState::ready, QLatin1String("ready")},
        std::pair{MacSessionState::busy, QLatin1String("busy")},
        std::pair{MacSessionState::offline, QLatin1String("offline")},
        std::pair{MacSessionState::setup, QLatin1String("setup")},
    };
};

} // namespace tolm

namespace tolm::MacSessionStates {

QString rawValue(MacSessionState state) {
    // The qualification matters: a plain rawValue(state) would pick this function again and
    // recurse without end.
    return tolm::rawValue(state);
}

std::optional<MacSessionState> fromRawValue(const QString& raw) {
    return tolm::fromRawValue<MacSessionState>(raw);
}

QString label(MacSessionState state) {
    switch (state) {
    case MacSessionState::ready:
        return QStringLiteral("Ready");
    case MacSessionState::busy:
        return QStringLiteral("Working");
    case MacSessionState::offline:
        return QStringLiteral("Offline");
    case MacSessionState::setup:
        return QStringLiteral("Needs setup");
    }
    // The switch has no default, so a compiler can warn about a state added without a label. A
    // value outside the enum is undefined behaviour here.
    Q_UNREACHABLE();
    return {};
}

} // namespace tolm::MacSessionStates
