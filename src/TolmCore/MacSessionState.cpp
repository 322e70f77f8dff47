#include "TolmCore/MacSessionState.h"

#include <array>

namespace tolm::MacSessionStates {

QString rawValue(MacSessionState state) {
    switch (state) {
    case MacSessionState::ready:
        return QStringLiteral("ready");
    case MacSessionState::busy:
        return QStringLiteral("busy");
    case MacSessionState::offline:
        return QStringLiteral("offline");
    case MacSessionState::setup:
        return QStringLiteral("setup");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<MacSessionState> fromRawValue(const QString& raw) {
    static constexpr std::array states{MacSessionState::ready, MacSessionState::busy,
                                       MacSessionState::offline, MacSessionState::setup};
    for (MacSessionState state : states) {
        if (rawValue(state) == raw) {
            return state;
        }
    }
    return std::nullopt;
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
    Q_UNREACHABLE();
    return {};
}

} // namespace tolm::MacSessionStates
