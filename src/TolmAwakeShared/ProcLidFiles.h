#pragma once

#include <QString>

#include <optional>

namespace tolm {

// The lid switches the kernel lists under /proc/acpi/button/lid, read by the daemon and the application
// alike: closed when any lid reads "state: closed", open when none does and one reads "state: open",
// nothing when no lid can be read.
namespace ProcLidFiles {

inline const QString defaultDirectory = QStringLiteral("/proc/acpi/button/lid");

std::optional<bool> lidClosed(const QString& directory);

} // namespace ProcLidFiles

} // namespace tolm
