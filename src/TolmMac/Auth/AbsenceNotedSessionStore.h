#pragma once

#include "TolmMac/Auth/SessionStoring.h"

#include <QString>

namespace tolm {

// A session store in front of another that notes, in a small file, when the other was read and held no
// session, and then answers "none" without asking it again: a signed-out start does not load the secret
// service's client libraries only to learn that nothing is stored. Every write through it removes the note
// before the session is written, so a stored session is always read. A read that fails or a removal notes
// nothing; the next read asks the store again.
class AbsenceNotedSessionStore final : public SessionStoring {
public:
    AbsenceNotedSessionStore(SessionStoring& store, QString noteFile);

    // The note of the application's own store of this account, beside its preferences.
    static QString defaultNoteFile(const QString& account);

    QCoro::Task<std::optional<QByteArray>> read() override;
    QCoro::Task<void> write(QByteArray blob) override;
    QCoro::Task<void> remove() override;

private:
    SessionStoring& m_store;
    QString m_noteFile;
};

} // namespace tolm
