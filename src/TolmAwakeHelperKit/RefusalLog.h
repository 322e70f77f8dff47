#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tolm {

// Logs refusals without letting a flood of them flood the log: the first at once, then at most one line
// per interval with the number refused since the last line and the last reason.
class RefusalLog final : public QObject {
    Q_OBJECT

public:
    using Category = const QLoggingCategory& (*)();

    RefusalLog(Category category, QString what, qint64 intervalMilliseconds = 60'000,
               QObject* parent = nullptr);

    // `reason` must already be safe to log.
    void refused(const QString& reason);
    qint64 total() const { return m_total; }

private:
    void flush();

    Category m_category;
    QString m_what;
    qint64 m_interval;
    QElapsedTimer m_sinceLastLine;
    QTimer m_flushTimer;
    qint64 m_unlogged = 0;
    QString m_lastReason;
    qint64 m_total = 0;
};

} // namespace tolm
