/*
 * Puts an empty marker file in front of a session store, and the file's mere existence answers a
 * read with no session. A read that finds the store empty creates the marker, and a write deletes
 * it before the session is passed on.
 */
#include "TolmMac/Auth/AbsenceNotedSessionStore.h"

#include "TolmMac/Support/UserFacingError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tolm {

AbsenceNotedSessionStore::AbsenceNotedSessionStore(SessionStoring& store, QString noteFile)
    : m_store(store)
    , m_noteFile(std::move(noteFile)) {}

QString AbsenceNotedSessionStore::defaultNoteFile(const QString& account) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("no-stored-session-%1").arg(account));
}

QCoro::Task<std::optional<QByteArray>> AbsenceNotedSessionStore::read() {
    if (QFileInfo::exists(m_noteFile)) {
        co_return std::nullopt;
    }
    // An error thrown here leaves before the note is made, so a failed read is not mistaken for an
    // empty store.
    std::optional<QByteArray> blob = co_await m_store.read();
    if (!blob) {
        // Without the note the store is only asked again next time.
        QDir().mkpath(QFileInfo(m_noteFile).absolutePath());
        QFile note(m_noteFile);
        if (note.open(QIODevice::WriteOnly)) {
            note.close();
        }
    }
    co_return blob;
}

QCoro::Task<void> AbsenceNotedSessionStore::write(QByteArray blob) {
    // A note left behind would hide the session from the next start.
    if (QFileInfo::exists(m_noteFile) && !QFile::remove(m_noteFile)) {
        throw UserFacingError(
            QStringLiteral("Tolm could not save your sign-in to the keychain (%1).").arg(-1));
    }
    // Reached only with the note gone, so if the store throws here the next read still asks it.
    co_await m_store.write(std::move(blob));
}

QCoro::Task<void> AbsenceNotedSessionStore::remove() {
    co_await m_store.remove();
}

} // namespace tolm
