#pragma once

#include <QByteArray>
#include <QString>

namespace tolm::AtomicFile {

// Creates `folder` and every missing folder above it; each folder created here gets mode 0700 whatever
// the umask, and one that exists keeps its mode. Throws std::system_error with the failing call's errno.
void createFolders(const QString& folder);

// Replaces `path` with `bytes` so that a reader sees the old or the new file, never a part: a temporary
// file created exclusively beside it, written, flushed to disk, then renamed over it. The file gets the
// process's default mode. On failure the previous file is left in place and the temporary file is
// removed; throws std::system_error with the failing call's errno.
void write(const QString& path, const QByteArray& bytes);

} // namespace tolm::AtomicFile
