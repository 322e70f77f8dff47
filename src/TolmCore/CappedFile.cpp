/*
 * Reads a whole file into memory under a size cap. The check after opening uses the open
 * descriptor, so it describes the same file that is then read. The loop reads in chunks until the
 * end of the file or one byte past the limit.
 */
#include "TolmCore/CappedFile.h"

#include "TolmCore/FileDescriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm::CappedFile {

namespace {} // namespace

std::optional<QByteArray> read(const QString& path, qint64 limit) {
    if (limit < 0 || path.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray encoded = QFile::encodeName(path);
    const FileDescriptor file(::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }

    QByteArray contents;
    // The extra byte tells a full file from one that is too large: with a limit of 10, reading 11
    // bytes means too large.
    const qint64 wanted = limit + 1;
    constexpr qint64 chunk = 64 * 1024;
    while (contents.size() < wanted) {
        const qint64 step = std::min(chunk, wanted - contents.size());
        const qsizetype start = contents.size();
        contents.resize(start + step);
        const ssize_t got = ::read(file.get(), contents.data() + start, static_cast<size_t>(step));
        if (got < 0) {
            if (errno == EINTR) {
                // Drops the space added for this attempt, which holds no file data, before trying
                // again.
                contents.resize(start);
                continue;
            }
            return std::nullopt;
        }
        // A read may return less than asked, so the buffer is cut back to the bytes received.
        contents.resize(start + got);
        if (got == 0) {
            break;
        }
    }
    if (contents.size() > limit) {
        return std::nullopt;
    }
    return contents;
}

} // namespace tolm::CappedFile
