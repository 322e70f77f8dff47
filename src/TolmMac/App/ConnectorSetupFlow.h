#pragma once

#include "TolmCore/ConnectorSetupEvent.h"
#include "TolmCore/ConnectorSetupResult.h"
#include "TolmMac/Connector/ConnectorServing.h"

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace tolm {

class AppModel;

// Links this Mac to the signed-in account: runs the release's signed setup script through the connector
// service (or links the installed connector again when its link belongs elsewhere), moves the setup
// progress with the script's events, approves this Mac while the phone shows it waiting, and turns the
// outcome into the progress's finished state or one sentence. Each run has its own token: events, results
// and follow-ups of a run that finished or was superseded, or whose user is gone, change nothing.
class ConnectorSetupFlow final : public QObject {
    Q_OBJECT

public:
    static constexpr int watcherPasses = 15;
    static constexpr qint64 watcherPauseMilliseconds = 1'000;
    static constexpr int relinkPasses = 8;
    static constexpr qint64 relinkPauseMilliseconds = 1'500;

    explicit ConnectorSetupFlow(AppModel& model, QObject* parent = nullptr);
    ~ConnectorSetupFlow() override;

    // Both return at once while a run is in progress. A stop request ends the run at its next check and
    // stops a running setup script.
    QCoro::Task<> connectThisMac(std::stop_token cancellation = {});
    QCoro::Task<> relinkThisMac(std::stop_token cancellation = {});

    // The sentence for a failed setup script.
    static QString setupMessage(const std::optional<ConnectorSetupFailure>& failure);

    // Another user, or nobody: the running run and its approval watcher end.
    void userChanged();

    // Whether an approval watcher is polling, and how many passes it has begun.
    bool watching() const { return m_watching; }
    int watcherPassesBegun() const { return m_watcherPassesBegun; }

private:
    // Events read off the setup script's output, waiting for the model's thread.
    struct Inbox {
        std::mutex lock;
        QList<ConnectorSetupEvent> events;
    };
    struct Run {
        quint64 token = 0;
        QString userId;
        std::stop_token cancellation;
        std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    };

    std::optional<Run> begin(std::stop_token cancellation);
    // The run is still the current one, its user still signed in and nobody asked it to stop. A run that
    // was stopped while its user stays gives up its running mark.
    bool owns(const Run& run);
    ConnectorServing::PairingCodeProvider pairingCode(const QString& userId);
    ConnectorServing::EventHandler eventSink(const Run& run);
    // Applies, in order, the events that reached the run's inbox so far.
    void drain(const Run& run);
    void setupEvent(const Run& run, const ConnectorSetupEvent& event);
    void finishSetup(const ConnectorSetupResult& result);
    void startWatcher(const Run& run, const QString& code);
    QCoro::Task<> watch(quint64 generation);
    QCoro::Task<> relinkFollowUp(Run run);
    void setFailure(const Run& run, const std::exception_ptr& failure);

    AppModel& m_model;
    quint64 m_currentRun = 0;
    bool m_currentRunOpen = false;
    quint64 m_watcherGeneration = 0;
    quint64 m_watchedRun = 0;
    QString m_watchedCode;
    bool m_watching = false;
    int m_watcherPassesBegun = 0;
    std::stop_source m_lifetime;
};

} // namespace tolm
