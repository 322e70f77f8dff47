#pragma once

#include "TolmCore/Timer.h"
#include "TolmMac/App/ApplicationUpdate.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace tolm {

class AppModel;
class LinkAndSnapshot;

// Brings the model to life once and keeps its picture of the world up to date: the launch sequence, the
// polling loop (every 5 s while the window shows, else 20 s, on the injected timers) and the refresh pass:
// the connector's files, the service's snapshot, the link, this Mac's approval, the socket, the
// lost-connection watch and, at most every 6 hours, the application update check.
class RefreshLoop final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 visibleIntervalMilliseconds = 5'000;
    static constexpr qint64 hiddenIntervalMilliseconds = 20'000;
    static constexpr qint64 updateIntervalMilliseconds = ApplicationUpdate::intervalMilliseconds;
    static inline const QString unreachable = QStringLiteral("Could not reach Tolm.");

    RefreshLoop(AppModel& model, LinkAndSnapshot& link, QObject* parent = nullptr);
    ~RefreshLoop() override;

    // Does nothing after its first run.
    QCoro::Task<> start();
    // Replaces the polling loop; its first pass runs at once.
    void startPolling();
    // One pass; never fails.
    QCoro::Task<> refresh();
    // Switches the socket on once the link is connecting or connected; only a sign-out switches it off.
    void manageSocket();

    // The sentence shown for a failed snapshot: the failure's own, else "Could not reach Tolm.".
    static QString snapshotFailure(const std::exception_ptr& failure);

    bool started() const { return m_started; }
    // Passes of the polling loop that have run to their end.
    int finishedPolls() const { return m_finishedPolls; }

private:
    void runPass(quint64 generation);

    AppModel& m_model;
    LinkAndSnapshot& m_link;
    bool m_started = false;
    quint64 m_generation = 0;
    std::unique_ptr<Timer> m_wait;
    int m_finishedPolls = 0;
};

} // namespace tolm
