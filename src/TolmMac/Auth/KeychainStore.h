#pragma once

#include "TolmMac/Auth/SessionStoring.h"

#include <QString>

namespace QKeychain {
class Job;
}

namespace tolm {

// The session in the system's secret store (the Secret Service on Linux) as one item of a service and an
// account. Never falls back to a plain file: a store that cannot be reached fails the read or the write.
class KeychainStore final : public SessionStoring {
public:
    KeychainStore(QString service, QString account);

    const QString& service() const { return m_service; }
    const QString& account() const { return m_account; }

    QCoro::Task<std::optional<QByteArray>> read() override;
    QCoro::Task<void> write(QByteArray blob) override;
    QCoro::Task<void> remove() override;

    // The sentence of a read the secret store refused or never answered (status -1).
    static QString readFailure(int status);

    // Waits at most this long for the secret store; a write that runs out fails.
    static constexpr int timeoutMilliseconds = 30'000;

    // True when the started job finished in time; the caller then deletes it. A job that is still running
    // deletes itself when it ends, since the secret service may still call back into it.
    static QCoro::Task<bool> awaitJob(QKeychain::Job* job, int waitMilliseconds = timeoutMilliseconds);

private:
    QString m_service;
    QString m_account;
};

} // namespace tolm
