/*
 * Keeps one hold on disk so that a reader finds either the previous journal or the complete new
 * one. Writing goes through a temporary file in the same folder, which is synced and then renamed
 * over the journal, and the folder is synced last. Reading and writing both open the folder
 * through the same ownership check and then reach files relative to that descriptor, so a folder
 * swapped at the path in between has no effect. Reading reports every problem as an absent hold,
 * while writing throws.
 */
#include "TolmAwakeHelperKit/HoldJournal.h"

#include "TolmAwakeHelperKit/HelperCommandError.h"
#include "TolmAwakeHelperKit/HelperLog.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmCore/FileDescriptor.h"
#include "TolmCore/UuidText.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm {

namespace {

const char journalName[] = "awake-hold.json";

[[noreturn]] void notWritten() {
    throw HelperCommandError(QStringLiteral("The hold journal could not be written."));
}

// Creates the folder and any missing parents, each owner-only.
bool makeFolders(const QString& directory) {
    const QString clean = QDir::cleanPath(directory);
    qsizetype position = 0;
    while (position >= 0) {
        // Each pass takes a longer prefix: "/a/b/c" yields "/a", "/a/b" and "/a/b/c", the last
        // when no further slash is found. An existing entry is accepted whatever its type; a plain
        // file in the folder's place fails later, in openSafeFolder().
        position = clean.indexOf(u'/', position + 1);
        const QByteArray component = (position < 0 ? clean : clean.left(position)).toLocal8Bit();
        if (component.isEmpty()) {
            continue;
        }
        if (::mkdir(component.constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// The folder, opened without following a link, owned by the daemon's user and not writable by others.
int openSafeFolder(const QString& directory) {
    const QByteArray path = directory.toLocal8Bit();
    FileDescriptor folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        return -1;
    }
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0) {
        return -1;
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & S_IWOTH) != 0) {
        qCCritical(HelperLog::helper(),
                   "the hold journal folder is not owned by the helper or is writable by others");
        return -1;
    }
    // The caller takes over the descriptor and has to close it.
    return folder.release();
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += count;
    }
    return true;
}

} // namespace

HoldJournal::HoldJournal(QString directory)
    : m_directory(std::move(directory)) {}

QString HoldJournal::file() const {
    return QDir(m_directory).filePath(QString::fromLatin1(journalName));
}

// Looks only for the entry, so when this is true and read() gives nothing, a journal is present
// but could not be used.
bool HoldJournal::exists() const {
    struct stat info {};
    return ::lstat(file().toLocal8Bit().constData(), &info) == 0;
}

std::optional<AwakeHold> HoldJournal::read() const {
    FileDescriptor folder(openSafeFolder(m_directory));
    if (!folder.valid()) {
        return std::nullopt;
    }
    // O_NONBLOCK keeps the open from hanging if a named pipe has the journal's name; the check for
    // a regular file then rejects it.
    FileDescriptor journal(
        ::openat(folder.get(), journalName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!journal.valid()) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(journal.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[4096];
    while (bytes.size() <= maximumSize) {
        // Up to one byte beyond the maximum is read, which tells a file of exactly the maximum
        // size from one that is too large.
        const qsizetype want = std::min<qsizetype>(sizeof buffer, maximumSize + 1 - bytes.size());
        const ssize_t count = ::read(journal.get(), buffer, want);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        bytes.append(buffer, count);
    }
    if (bytes.size() > maximumSize) {
        return std::nullopt;
    }
    try {
        return AwakeJSON::decode<AwakeHold>(bytes);
    } catch (const AwakeCodingError&) {
        return std::nullopt;
    }
}

void HoldJournal::write(const AwakeHold& hold) {
    if (!makeFolders(m_directory)) {
        notWritten();
    }
    FileDescriptor folder(openSafeFolder(m_directory));
    // Resets a folder that already existed with wider permissions to owner-only.
    if (!folder.valid() || ::fchmod(folder.get(), 0700) != 0) {
        notWritten();
    }
    // Encoded before any file is created, so an exception here leaves the old journal as it was
    // and no temporary file behind.
    const QByteArray bytes = AwakeJSON::encode(hold);

    const QByteArray temporary =
        (QStringLiteral(".awake-hold-") + UuidText::createUppercase() + QStringLiteral(".tmp")).toLatin1();
    FileDescriptor file(::openat(folder.get(), temporary.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) {
        notWritten();
    }
    // The contents must reach storage before the rename; otherwise a power loss could leave the
    // journal's name on an empty or partial file.
    const bool written = ::fchmod(file.get(), 0600) == 0 && writeAll(file.get(), bytes) &&
                         syncToStorage(file.get(), Synced::file) == 0;
    // Closing is checked as well, since some file systems report a failed write only then.
    if (!written || file.close() != 0) {
        file.close();
        ::unlinkat(folder.get(), temporary.constData(), 0);
        notWritten();
    }
    if (renameIntoPlace(folder.get(), temporary.constData(), journalName) != 0) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        throw HelperCommandError(QStringLiteral("The hold journal could not be saved."));
    }
    // Without this the rename itself may not survive a power loss; the journal is in place either way, so
    // a failure here does not fail the write.
    syncToStorage(folder.get(), Synced::folder);
}

// A missing folder or journal counts as already removed, and other failures are not reported. The
// sync makes the removal last through a power loss, so that an ended hold does not reappear.
void HoldJournal::remove() {
    FileDescriptor folder(
        ::open(m_directory.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        return;
    }
    if (::unlinkat(folder.get(), journalName, 0) == 0) {
        syncToStorage(folder.get(), Synced::folder);
    }
}

int HoldJournal::renameIntoPlace(int directoryDescriptor, const char* from, const char* to) {
    return ::renameat(directoryDescriptor, from, directoryDescriptor, to);
}

int HoldJournal::syncToStorage(int descriptor, Synced) {
    return ::fsync(descriptor);
}

} // namespace tolm
