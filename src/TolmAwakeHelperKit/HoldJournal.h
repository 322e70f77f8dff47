#pragma once

#include "TolmAwakeShared/AwakeHold.h"

#include <QString>

#include <optional>

namespace tolm {

// The hold on disk, "awake-hold.json" in a folder of the daemon's own, so that a fresh daemon can resume
// the hold or turn sleep back on after a crash or a restart.
class HoldJournal {
public:
    static constexpr qint64 maximumSize = 16384;

    explicit HoldJournal(QString directory);
    virtual ~HoldJournal() = default;

    const QString& directory() const { return m_directory; }
    QString file() const;

    // An item exists at the journal's path (links are not followed).
    virtual bool exists() const;
    // Absent when the file is missing, unsafe, over 16384 bytes or does not decode.
    virtual std::optional<AwakeHold> read() const;
    // Replaces the journal atomically and durably; throws HelperCommandError (or AwakeCodingError).
    virtual void write(const AwakeHold& hold);
    // Deletes the journal; errors are ignored.
    virtual void remove();

    // What is flushed to stable storage: the written file before its rename, the folder after the rename
    // and after a removal.
    enum class Synced { file, folder };

protected:
    // The rename of a written temporary file over the journal; returns 0, or -1 with errno set.
    virtual int renameIntoPlace(int directoryDescriptor, const char* from, const char* to);
    // Flushes the open file or folder to stable storage; returns 0, or -1 with errno set.
    virtual int syncToStorage(int descriptor, Synced what);

private:
    QString m_directory;
};

} // namespace tolm
