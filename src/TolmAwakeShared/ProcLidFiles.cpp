/*
 * Combines the state files of the lid directories into one answer, skipping those that cannot be
 * read.
 */
#include "TolmAwakeShared/ProcLidFiles.h"

#include "TolmCore/CappedFile.h"

#include <QDir>

namespace tolm::ProcLidFiles {

namespace {

constexpr qint64 stateFileLimit = 4096;

} // namespace

std::optional<bool> lidClosed(const QString& directory) {
    const QDir lids(directory);
    std::optional<bool> closed;
    for (const QString& name : lids.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto bytes = CappedFile::read(lids.filePath(name) + QStringLiteral("/state"), stateFileLimit);
        if (!bytes) {
            continue;
        }
        // Collapses the padding and drops the line end, so "state:      closed\n" matches.
        const QString text = QString::fromUtf8(*bytes).simplified();
        if (text == u"state: closed") {
            return true;
        }
        // Open is only remembered, since a later lid may still be closed.
        if (text == u"state: open") {
            closed = false;
        }
    }
    return closed;
}

} // namespace tolm::ProcLidFiles
