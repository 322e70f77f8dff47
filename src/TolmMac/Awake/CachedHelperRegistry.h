#pragma once

#include "TolmMac/Awake/HelperRegistry.h"

#include <QObject>
#include <QThreadPool>

#include <coroutine>
#include <optional>
#include <vector>

namespace tolm {

// The helper's registration as last read: every read answers at once from the cache and starts a fresh
// query on a worker thread when none is running, so that the GUI thread never waits for the service
// manager. A query that fails or does not finish leaves the last answer standing: a slow service manager
// never makes a running helper look missing. Until a first answer arrives the helper reads as not
// registered.
class CachedHelperRegistry final : public QObject, public HelperRegistry {
    Q_OBJECT

public:
    // The source is queried on the worker thread only for its status; it must outlive this object.
    explicit CachedHelperRegistry(HelperRegistry& source, QObject* parent = nullptr);
    // Waits for a query in flight.
    ~CachedHelperRegistry() override;

    bool runsFromInstalledCopy() override { return m_source.runsFromInstalledCopy(); }
    int status() override;
    void registerService() override;
    void openApprovalSettings() override { m_source.openApprovalSettings(); }
    // Finishes when the query in flight (or a new one) has answered or failed.
    QCoro::Task<> refresh() override;

    bool known() const { return m_status.has_value(); }

private:
    struct QueryTurn;

    void startQuery();
    void finishQuery(std::optional<int> status);

    HelperRegistry& m_source;
    QThreadPool m_worker;
    std::optional<int> m_status;
    bool m_querying = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace tolm
