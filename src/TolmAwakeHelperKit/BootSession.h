#pragma once

#include <QString>

namespace tolm::BootSession {

// The id of the current boot, read from the kernel's boot id file; "unknown" when it is missing, empty
// or 256 bytes or longer.
QString current(const QString& path = QStringLiteral("/proc/sys/kernel/random/boot_id"));

} // namespace tolm::BootSession
