#pragma once

#include "TolmAwakeShared/AwakeEnd.h"
#include "TolmAwakeShared/AwakeHelperStatus.h"
#include "TolmCore/AwakePlanState.h"
#include "TolmCore/AwakeSettings.h"
#include "TolmMac/Awake/HelperState.h"
#include "TolmMac/Awake/SleepInhibitor.h"
#include "TolmMac/Support/AsyncLock.h"

#include <QObject>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolm {

class Clock;
class DisplayControl;
class HelperConnecting;
class LidMonitor;
class LidSource;
class PowerMonitor;
class PowerSource;
class SettingsStore;
class Timer;
class TimerFactory;

// The application's side of lid-closed mode: keeps the settings, plans every 15 s (and after power,
// settings and lid changes), asks the helper for a renewable hold, follows the lid, and reports ends the
// user should hear about. Calls to the helper run one at a time. With the mode off and no hold the 15 s
// passes stop, the lid is followed only during a hold and power only while the plan can use it, unless a
// page shows them: an idle application does no work.
class AwakeController final : public QObject {
    Q_OBJECT

public:
    struct Platform {
        Clock& clock;
        TimerFactory& timers;
        SettingsStore& defaults;
        HelperConnecting& helper;
        LidSource& lid;
        PowerSource& power;
        DisplayControl& display;
        SleepInhibitor& inhibitor;
    };

    static inline const QString settingsKey = QStringLiteral("awake.settings");
    static constexpr qint64 leaseSeconds = 300;
    static constexpr double renewalSeconds = 60;
    static constexpr qint64 evaluationMilliseconds = 15'000;
    static constexpr qint64 displayMilliseconds = 30'000;
    static constexpr double longestExtension = 604'740;
    static inline const QString approvalText = QStringLiteral(
        "An administrator has blocked the Tolm helper on this computer. Ask them to unmask it to keep your "
        "Mac awake.");
    static inline const QString helperOffText =
        QStringLiteral("Turn on the Tolm helper to keep your Mac awake with the lid closed.");
    static inline const QString activityReason = QStringLiteral("Tolm lid-closed mode");

    explicit AwakeController(Platform platform, QObject* parent = nullptr);
    ~AwakeController() override;

    // Observed state; each has its own notify signal, emitted only when a write changes it.
    const AwakeSettings& settings() const { return m_settings; }
    const HelperState& helperState() const { return m_helperState; }
    const std::optional<AwakeHelperStatus>& helperStatus() const { return m_helperStatus; }
    const AwakePlanState& plan() const { return m_plan; }
    bool holding() const { return m_holding; }
    bool working() const { return m_working; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const std::optional<AwakeEnd>& lastEnd() const { return m_lastEnd; }
    const std::optional<double>& heldSince() const { return m_heldSince; }

    LidMonitor& lid() { return *m_lid; }
    PowerMonitor& power() { return *m_power; }
    // The id of the current hold, or of the next one.
    const QUuid& holdId() const { return m_holdId; }

    // Asked on every pass whether assistant tasks run; set by the application model before start().
    std::function<bool()> tasksRunning = [] { return false; };
    // What `tasksRunning` answers may have changed. Noted without a pass, so that a mode turned on later
    // knows when the last task ended even while no passes ran.
    void taskActivityChanged();

    void start();
    // A page shows the lid, battery and heat: they are followed while it does.
    void setMachineStateShown(bool shown);
    // Stops the loop and releases a running hold, waiting for the release; never throws.
    QCoro::Task<> prepareToQuit();
    void evaluate();

    void turnOn(AwakeMode mode, std::optional<double> duration = std::nullopt);
    void extend(double seconds);
    void updateSettings(const std::function<void(AwakeSettings&)>& change);
    void turnOff();
    void save(const AwakeSettings& settings);
    // Starts registering the helper, unless a registration is still waiting (for the user's password).
    void installHelper();
    // Re-reads the helper's state and status and adopts a hold or last end it reports; never throws.
    QCoro::Task<> refreshHelperStatus();
    QCoro::Task<> refreshHelperState();

    // Seconds left in the timed mode, never below 0.
    std::optional<double> remaining() const;
    QString statusTitle() const;

Q_SIGNALS:
    void settingsChanged();
    void helperStateChanged();
    void helperStatusChanged();
    void planChanged();
    void holdingChanged();
    void workingChanged();
    void lastErrorChanged();
    void lastEndChanged();
    void heldSinceChanged();
    // A hold ended in a way the user should hear about.
    void holdEnded(const tolm::AwakeEnd& end);
    // Seconds spent holding since the previous pass, at most 60; for the statistics.
    void awakeSecondsElapsed(double seconds);

private:
    double now() const;
    QCoro::Task<> registerHelper();
    QCoro::Task<> hold(AwakePlan plan);
    QCoro::Task<> release(QString reason);
    void finishHold(const AwakeEnd& end, bool notify);
    QCoro::Task<> noteHelperEnded();
    void lidChanged(bool closed);
    QCoro::Task<> startLoop();
    void scheduleEvaluation();
    bool loopNeeded() const;
    // Watches the lid and power as far as something needs them, and restarts the passes when needed.
    void followNeeds();
    void scheduleDisplayCheck(quint64 generation);
    QCoro::Task<> checkDisplay(quint64 generation);
    void stopDisplayTimer();
    void beginActivity();
    // Ends a helper call: hands the turn to the next one waiting, and clears `working` when none is.
    void endCall(AsyncLock::Guard& call);

    void setSettings(const AwakeSettings& value);
    void setHelperState(const HelperState& value);
    void setHelperStatus(const std::optional<AwakeHelperStatus>& value);
    void setPlan(const AwakePlanState& value);
    void setHolding(bool value);
    void setWorking(bool value);
    void setLastError(const std::optional<QString>& value);
    void setLastEnd(const std::optional<AwakeEnd>& value);
    void setHeldSince(const std::optional<double>& value);
    template <typename T> void assign(T& field, const T& value, void (AwakeController::*notify)());

    Clock& m_clock;
    TimerFactory& m_timers;
    SettingsStore& m_defaults;
    HelperConnecting& m_helper;
    DisplayControl& m_display;
    SleepInhibitor& m_inhibitor;
    std::unique_ptr<LidMonitor> m_lid;
    std::unique_ptr<PowerMonitor> m_power;

    AwakeSettings m_settings;
    HelperState m_helperState = HelperState::notRegistered();
    std::optional<AwakeHelperStatus> m_helperStatus;
    AwakePlanState m_plan;
    bool m_holding = false;
    bool m_working = false;
    std::optional<QString> m_lastError;
    std::optional<AwakeEnd> m_lastEnd;
    std::optional<double> m_heldSince;

    QUuid m_holdId = QUuid::createUuid();
    std::optional<double> m_lastRenewal;
    std::optional<double> m_lastTaskActivity;
    bool m_tasksSeenRunning = false;
    std::unique_ptr<Timer> m_timer;
    bool m_stopped = false;
    bool m_registering = false;
    bool m_loopStarted = false;
    bool m_begun = false;
    bool m_machineStateShown = false;
    std::unique_ptr<Timer> m_displayTimer;
    quint64 m_displayGeneration = 0;
    std::unique_ptr<SleepInhibitor::Token> m_activity;
    double m_lastTick;
    // Calls to the helper run one at a time, in order; `working` is true while one holds this.
    AsyncLock m_calls;
};

} // namespace tolm
