#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolm::CappedFile {

// The whole contents of a file of at most `limit` bytes, or nothing when it cannot be opened or read, is
// a folder, or holds more. At most limit + 1 bytes are ever read, so a huge or endless file (a runaway
// log, a link to /dev/zero) costs no more memory than the limit; the file is opened without blocking so
// that a named pipe in its place cannot stall the caller.
std::optional<QByteArray> read(const QString& path, qint64 limit);

} // namespace tolm::CappedFile
