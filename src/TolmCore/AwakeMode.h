#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// The lid-closed mode the user chose; the raw value is its id in lists and its stored form.
enum class AwakeMode { off, timed, untilTurnedOff, whileTasksRun };

namespace AwakeModes {

const QList<AwakeMode>& allCases();
QString rawValue(AwakeMode mode);
// Exact, case-sensitive match; nothing for any other text.
std::optional<AwakeMode> fromRawValue(const QString& rawValue);
QString title(AwakeMode mode);

} // namespace AwakeModes

} // namespace tolm
