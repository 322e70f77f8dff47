#pragma once

#include "TolmMac/Auth/SessionStoring.h"

#include <QList>

namespace tolm {

// A session store in memory, for tests and previews: it can refuse writes with a given status and counts
// what was asked of it.
class MemorySessionStore final : public SessionStoring {
public:
    QCoro::Task<std::optional<QByteArray>> read() override;
    QCoro::Task<void> write(QByteArray blob) override;
    QCoro::Task<void> remove() override;

    const std::optional<QByteArray>& blob() const { return m_blob; }
    void setBlob(std::optional<QByteArray> blob) { m_blob = std::move(blob); }
    // Writes fail with this status while it is set.
    void refuseWrites(std::optional<int> status) { m_refusal = status; }
    // Reads fail with this status while it is set, as a store that cannot be reached does.
    void refuseReads(std::optional<int> status) { m_readRefusal = status; }
    int reads() const { return m_reads; }
    int writes() const { return m_writes; }
    int removals() const { return m_removals; }

private:
    std::optional<QByteArray> m_blob;
    std::optional<int> m_refusal;
    std::optional<int> m_readRefusal;
    int m_reads = 0;
    int m_writes = 0;
    int m_removals = 0;
};

} // namespace tolm
