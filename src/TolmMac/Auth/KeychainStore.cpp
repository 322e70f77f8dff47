/*
 * Reads, writes and removes one secret through QtKeychain jobs. Each operation creates a job,
 * starts it and hands it to awaitJob(), whose result decides who deletes the job. Reading and
 * writing turn a bad status into a UserFacingError, while removing ignores the result.
 */
#include "TolmMac/Auth/KeychainStore.h"

#include "TolmMac/Support/UserFacingError.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <chrono>

namespace tolm {

namespace {

// Automatic deletion is off so that the error and the data can still be read after the job has
// finished.
template <typename JobType> JobType* makeJob(const QString& service, const QString& account) {
    auto* job = new JobType(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

} // namespace

QCoro::Task<bool> KeychainStore::awaitJob(QKeychain::Job* job, int waitMilliseconds) {
    QPointer<QKeychain::Job> guard(job);
    const auto result =
        co_await qCoro(job, &QKeychain::Job::finished, std::chrono::milliseconds(waitMilliseconds));
    if (!guard) {
        co_return false;
    }
    // An empty result means the time ran out. From here the job owns itself, and the caller must
    // not touch it again.
    if (!result.has_value()) {
        job->setAutoDelete(true);
        co_return false;
    }
    co_return true;
}

QString KeychainStore::readFailure(int status) {
    return QStringLiteral("Tolm could not read your sign-in from the keychain (%1).").arg(status);
}

KeychainStore::KeychainStore(QString service, QString account)
    : m_service(std::move(service))
    , m_account(std::move(account)) {}

QCoro::Task<std::optional<QByteArray>> KeychainStore::read() {
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, m_account);
    job->start();
    // Stays -1 when the job did not finish in time, which then counts as a failure below.
    int status = -1;
    std::optional<QByteArray> blob;
    if (co_await awaitJob(job)) {
        status = static_cast<int>(job->error());
        if (status == QKeychain::NoError) {
            blob = job->binaryData();
        }
        job->deleteLater();
    }
    // A missing entry is a normal answer, as before the first sign-in, and returns an empty
    // optional.
    if (status != QKeychain::NoError && status != QKeychain::EntryNotFound) {
        throw UserFacingError(readFailure(status));
    }
    co_return blob;
}

QCoro::Task<void> KeychainStore::write(QByteArray blob) {
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, m_account);
    job->setBinaryData(blob);
    job->start();
    int status = -1;
    if (co_await awaitJob(job)) {
        status = static_cast<int>(job->error());
        // Deletion is deferred because this coroutine may have been resumed from inside the job's
        // own finished signal.
        job->deleteLater();
    }
    if (status != QKeychain::NoError) {
        throw UserFacingError(
            QStringLiteral("Tolm could not save your sign-in to the keychain (%1).").arg(status));
    }
}

QCoro::Task<void> KeychainStore::remove() {
    auto* job = makeJob<QKeychain::DeletePasswordJob>(m_service, m_account);
    job->start();
    if (co_await awaitJob(job)) {
        job->deleteLater();
    }
}

} // namespace tolm
