/*
 * Keeps one sign-in blob in memory behind coroutine calls. Reads and writes are counted before the
 * refusal is checked, so refused ones count too.
 */
#include "testsupport/Auth/MemorySessionStore.h"

#include "TolmMac/Support/UserFacingError.h"

namespace tolm {

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::read() {
    ++m_reads;
    if (m_readRefusal) {
        throw UserFacingError(
            QStringLiteral("Tolm could not read your sign-in from the keychain (%1).").arg(*m_readRefusal));
    }
    co_return std::optional<QByteArray>(m_blob);
}

QCoro::Task<void> MemorySessionStore::write(QByteArray blob) {
    ++m_writes;
    if (m_refusal) {
        throw UserFacingError(
            QStringLiteral("Tolm could not save your sign-in to the keychain (%1).").arg(*m_refusal));
    }
    // Reached only when the write is not refused, so a refused write leaves the earlier blob in
    // place.
    m_blob = std::move(blob);
    co_return;
}

// Neither refusal applies to removal, and removing an absent blob still counts.
QCoro::Task<void> MemorySessionStore::remove() {
    ++m_removals;
    m_blob.reset();
    co_return;
}

} // namespace tolm
