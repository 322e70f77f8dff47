#include "TolmMac/Auth/KeychainStore.h"

#include "TolmMac/Support/UserFacingError.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <chrono>

namespace tolm {

namespace {

// Runs a started job to its end; false when it did not finish in time (it is then left to delete itself).
QCoro::Task<bool> finished(QKeychain::Job* job) {
    QPointer<QKeychain::Job> guard(job);
    const auto result = co_await qCoro(job, &QKeychain::Job::finished,
                                       std::chrono::milliseconds(KeychainStore::timeoutMilliseconds));
    co_return result.has_value() && guard;
}

template <typename JobType> JobType* makeJob(const QString& service, const QString& account) {
    auto* job = new JobType(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

} // namespace

KeychainStore::KeychainStore(QString service, QString account)
    : m_service(std::move(service))
    , m_account(std::move(account)) {}

QCoro::Task<std::optional<QByteArray>> KeychainStore::read() {
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, m_account);
    job->start();
    const bool done = co_await finished(job);
    std::optional<QByteArray> blob;
    if (done && job->error() == QKeychain::NoError) {
        blob = job->binaryData();
    }
    job->deleteLater();
    co_return blob;
}

QCoro::Task<void> KeychainStore::write(QByteArray blob) {
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, m_account);
    job->setBinaryData(blob);
    job->start();
    const bool done = co_await finished(job);
    const int status = done ? static_cast<int>(job->error()) : -1;
    job->deleteLater();
    if (status != QKeychain::NoError) {
        throw UserFacingError(
            QStringLiteral("Tolm could not save your sign-in to the keychain (%1).").arg(status));
    }
}

QCoro::Task<void> KeychainStore::remove() {
    auto* job = makeJob<QKeychain::DeletePasswordJob>(m_service, m_account);
    job->start();
    co_await finished(job);
    job->deleteLater();
}

} // namespace tolm
