/*
 * Creates private folders and replaces files in one step, reporting failures as std::system_error
 * built from errno. A write goes to a randomly named temporary file in the target's own folder, is
 * flushed and closed, and then takes the target's name through rename. Any failure after the
 * temporary file is opened passes through one cleanup block before it reaches the caller.
 */
#include "TolmCore/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tolm::AtomicFile {

namespace {

[[noreturn]] void throwErrno(int error, const char* call, const QString& path) {
    throw std::system_error(error, std::generic_category(),
                            std::string(call) + " " + QFile::encodeName(path).toStdString());
}

void createOneFolder(const QString& folder) {
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) == 0) {
        // mkdir applies the umask; the folder must end up 0700 exactly.
        if (::chmod(encoded.constData(), 0700) != 0) {
            throwErrno(errno, "chmod", folder);
        }
        return;
    }
    // Saved at once because the stat call below may overwrite errno.
    const int error = errno;
    struct stat info {};
    // An existing path is fine if it is a folder, including one that another process made a moment
    // ago. stat follows links, so a link to a folder counts too.
    if (error == EEXIST && ::stat(encoded.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            throwErrno(ENOTDIR, "mkdir", folder);
        }
        return;
    }
    throwErrno(error, "mkdir", folder);
}

// write may accept fewer bytes than asked, so the loop continues from the count so far; a call
// interrupted by a signal is repeated.
void writeAll(int fd, const QByteArray& bytes, const QString& path) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (step < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno(errno, "write", path);
        }
        written += step;
    }
}

} // namespace

void createFolders(const QString& folder) {
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    // For "/a/b" the loop creates "/a" and then "/a/b"; a relative path starts from an empty
    // prefix.
    QString prefix = folder.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        prefix += part;
        createOneFolder(prefix);
        prefix += u'/';
    }
}

void write(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    const QString folder = target.path();
    // Staying in the target's folder keeps both names on one file system, which rename requires.
    const QString temporaryPrefix = folder + QStringLiteral("/.") + target.fileName() + u'.';

    QString temporary;
    int fd = -1;
    // O_EXCL makes open fail with EEXIST when the name is taken, and only that error leads to
    // another random name.
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        temporary = temporaryPrefix + QString::number(QRandomGenerator::global()->generate64(), 16);
        fd = ::open(QFile::encodeName(temporary).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) {
            throwErrno(errno, "open", temporary);
        }
    }
    if (fd < 0) {
        throwErrno(EEXIST, "open", temporary);
    }

    const QByteArray encodedTemporary = QFile::encodeName(temporary);
    try {
        writeAll(fd, bytes, temporary);
        if (::fsync(fd) != 0) {
            throwErrno(errno, "fsync", temporary);
        }
        const int closed = ::close(fd);
        // Cleared before the result is checked, so that the catch block does not close the same
        // descriptor twice.
        fd = -1;
        if (closed != 0) {
            throwErrno(errno, "close", temporary);
        }
        if (::rename(encodedTemporary.constData(), QFile::encodeName(path).constData()) != 0) {
            throwErrno(errno, "rename", path);
        }
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(encodedTemporary.constData());
        throw;
    }

    // The rename itself reaches the disk only with its folder.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, since the new file is already in place.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

} // namespace tolm::AtomicFile
