#pragma once

#include "TolmCore/ConnectorSetupEvent.h"

#include <QString>

#include <optional>

namespace tolm::ConnectorSetupOutput {

// Longer lines, in UTF-8 bytes, are ignored before they are read as JSON.
inline constexpr qsizetype maximumLineBytes = 524288;

// One line of the setup script's standard output, without its line end. Never fails: a line that
// means nothing to the application is `ignored`.
ConnectorSetupEvent parse(const QString& line);

// The three-digit matching number on the first "Matching number:" line of the pairing command's
// output, or nothing when there is none or it is not a valid number.
std::optional<QString> approvalNumber(const QString& pairOutput);

} // namespace tolm::ConnectorSetupOutput
