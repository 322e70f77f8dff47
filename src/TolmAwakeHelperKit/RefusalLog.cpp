/*
 * Writes a refusal at once when the interval has passed, and otherwise counts it and lets a
 * single-shot timer report the batch. Both paths restart the same clock, and the timer needs a
 * running event loop in this object's thread.
 */
#include "TolmAwakeHelperKit/RefusalLog.h"

namespace tolm {

RefusalLog::RefusalLog(Category category, QString what, qint64 intervalMilliseconds, QObject* parent)
    : QObject(parent)
    , m_category(category)
    , m_what(std::move(what))
    , m_interval(intervalMilliseconds) {
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { flush(); });
}

void RefusalLog::refused(const QString& reason) {
    ++m_total;
    // While refusals are waiting, a new one joins them even if the interval is over, so a late
    // timer does not split the count.
    if (!m_sinceLastLine.isValid() || (m_unlogged == 0 && m_sinceLastLine.elapsed() >= m_interval)) {
        qCCritical(m_category, "refusing %s: %s", qPrintable(m_what), qPrintable(reason));
        m_sinceLastLine.start();
        return;
    }
    ++m_unlogged;
    m_lastReason = reason;
    if (!m_flushTimer.isActive()) {
        // Waits only for the rest of the interval: with 60000 ms and refusals at 0, 10000 and
        // 20000 ms, the first is logged, the second starts a timer of 50000 ms, and the line at
        // 60000 ms reports 2.
        m_flushTimer.start(static_cast<int>(std::max<qint64>(0, m_interval - m_sinceLastLine.elapsed())));
    }
}

void RefusalLog::flush() {
    if (m_unlogged == 0) {
        return;
    }
    qCCritical(m_category, "refused %lld more %s since the last report; the last: %s",
               static_cast<long long>(m_unlogged), qPrintable(m_what), qPrintable(m_lastReason));
    m_unlogged = 0;
    m_sinceLastLine.start();
}

} // namespace tolm
