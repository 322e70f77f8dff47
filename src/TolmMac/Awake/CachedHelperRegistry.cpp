/*
 * Answers status reads from a cached value while one background query at a time refreshes it. A
 * read, a registration or a refresh starts that query; the worker thread asks the source, then
 * posts the result back to this object's thread, where the cache is updated and waiting coroutines
 * resume. The cache, the flag and the waiting list are therefore touched on that thread alone and
 * need no lock.
 */
#include "TolmMac/Awake/CachedHelperRegistry.h"

#include "TolmMac/Support/Log.h"

#include <QPointer>

namespace tolm {

struct CachedHelperRegistry::QueryTurn {
    CachedHelperRegistry& registry;
    bool await_ready() const noexcept { return !registry.m_querying; }
    void await_suspend(std::coroutine_handle<> handle) { registry.m_waiting.push_back(handle); }
    void await_resume() const noexcept {}
};

CachedHelperRegistry::CachedHelperRegistry(HelperRegistry& source, QObject* parent)
    : QObject(parent)
    , m_source(source) {
    m_worker.setMaxThreadCount(1);
}

CachedHelperRegistry::~CachedHelperRegistry() {
    // The running query uses both this object and the source, so neither may go away before it
    // returns.
    m_worker.waitForDone();
}

int CachedHelperRegistry::status() {
    startQuery();
    // If the source reports 1, the first call still returns 0; a call after finishQuery() returns
    // 1.
    return m_status.value_or(static_cast<int>(Status::notRegistered));
}

void CachedHelperRegistry::registerService() {
    m_source.registerService();
    startQuery();
}

QCoro::Task<> CachedHelperRegistry::refresh() {
    startQuery();
    QueryTurn turn{*this};
    co_await turn;
}

void CachedHelperRegistry::startQuery() {
    if (m_querying) {
        return;
    }
    m_querying = true;
    QPointer<CachedHelperRegistry> self(this);
    m_worker.start([this, self] {
        std::optional<int> status;
        try {
            status = m_source.status();
        } catch (const std::exception& error) {
            qCWarning(Log::awake(), "could not read the helper's registration: %s", error.what());
        }
        // Delivered on this object's thread; dropped when the object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [self, status] {
                if (self) {
                    self->finishQuery(status);
                }
            },
            Qt::QueuedConnection);
    });
}

void CachedHelperRegistry::finishQuery(std::optional<int> status) {
    m_querying = false;
    if (status) {
        m_status = status;
    }
    std::vector<std::coroutine_handle<>> waiting;
    // Swapped out first because a resumed coroutine may call refresh() again and append to
    // m_waiting during the loop.
    waiting.swap(m_waiting);
    for (const auto handle : waiting) {
        handle.resume();
    }
}

} // namespace tolm
