#pragma once

#include <QString>

#include <optional>

namespace tolm {

enum class MacSessionState { ready, busy, offline, setup };

namespace MacSessionStates {

QString rawValue(MacSessionState state);
// Nothing for an unknown raw value.
std::optional<MacSessionState> fromRawValue(const QString& rawValue);
QString label(MacSessionState state);

} // namespace MacSessionStates

} // namespace tolm
