#pragma once

#include "TolmAwakeShared/AwakeEnd.h"
#include "TolmAwakeShared/AwakeHold.h"
#include "TolmAwakeShared/AwakeHoldRequest.h"
#include "TolmCore/Clock.h"
#include "TolmCore/Timer.h"
#include "TolmCore/TimerFactory.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolm {

class HoldJournal;
class LidSensing;
class LidSwitchPolicy;
class PowerSampling;
class SleepControlling;

// Who is calling: the user of the client's process.
struct HelperCaller {
    qint64 uid = 0;
};

// The answer to hold, release and status: the encoded status (absent only when it could not be encoded)
// and, when the call was refused or not carried out in full, a sentence for the user.
struct HelperServiceReply {
    std::optional<QByteArray> data;
    std::optional<QString> message;
};

// The service's timers, in milliseconds; shorter only in tests.
struct AwakeHelperTiming {
    qint64 tickInterval = 15000;
    qint64 idleCheckInterval = 30000;
    qint64 idleTimeout = 120000;
};

// The daemon's state machine: one hold with a lease, an optional end time, a battery floor and a heat
// limit, kept in the journal, re-checked on a timer, and always ended by turning sleep back on. Everything
// runs on the thread that owns it, one call at a time.
class AwakeHelperService {
public:
    static inline const QString helperVersion = QStringLiteral("1.0.0");
    static constexpr qint64 maximumRequestSize = 4096;

    using Timing = AwakeHelperTiming;

    AwakeHelperService(SleepControlling& sleep, PowerSampling& power, HoldJournal& journal, LidSensing& lid,
                       LidSwitchPolicy& lidPolicy, Clock& clock, TimerFactory& timers, QString bootSession,
                       std::function<void(int status)> exitProcess, Timing timing = Timing());
    ~AwakeHelperService();
    AwakeHelperService(const AwakeHelperService&) = delete;
    AwakeHelperService& operator=(const AwakeHelperService&) = delete;

    // The helper-info reply: empty when it could not be encoded.
    QByteArray helperInfo() const;
    HelperServiceReply hold(const QByteArray& request, const HelperCaller& caller);
    HelperServiceReply release(const QString& holdId, const HelperCaller& caller);
    HelperServiceReply status(const HelperCaller& caller);
    // The answer to a caller that may not hold: the status without the hold's id, and the sentence.
    HelperServiceReply refusal(const QString& message);

    // At start: resumes or ends a journalled hold.
    void recover();
    void startIdleWatch();
    // Stops the service, ending a hold; true when sleep is restored (or never needed restoring).
    bool shutdown();
    // Counted when a connection is accepted, so that an idle check never ends a process a client just
    // reached.
    void connectionOpened();
    void connectionClosed();

    // Step by step, for callers that drive the state machine themselves.
    void tick();
    std::optional<AwakeHold> currentHold() const { return m_hold; }
    std::optional<AwakeEnd> lastEnd() const { return m_lastEnd; }
    bool restorePending() const { return m_restorePending; }
    int connections() const { return m_connections; }

private:
    double now() const;
    void apply(const AwakeHoldRequest& request, const HelperCaller& caller);
    // Whether the system is asked to sleep once sleep is back on with the lid closed: only for a hold that
    // ends while the daemon runs, never at start-up (the system deals with a lid closed at boot) or on a
    // stop signal (a restart or a shutdown is no reason to suspend).
    enum class Afterwards { sleepAsTheLidPolicySays, staySwitchedOn };

    void end(AwakeEndReason reason, Afterwards afterwards = Afterwards::sleepAsTheLidPolicySays);
    void assertSleepDisabled();
    void restoreAfterUnreadableJournal();
    void sleepIfLidClosed();
    void startPolicyTimer();
    void stopPolicyTimer();
    void scheduleTick();
    void scheduleIdleCheck();
    void idleCheck();
    HelperServiceReply reply(const HelperCaller& caller, std::optional<QString> message = std::nullopt);

    SleepControlling& m_sleep;
    PowerSampling& m_power;
    HoldJournal& m_journal;
    LidSensing& m_lid;
    LidSwitchPolicy& m_lidPolicy;
    Clock& m_clock;
    TimerFactory& m_timers;
    QString m_bootSession;
    std::function<void(int)> m_exitProcess;
    Timing m_timing;

    std::optional<AwakeHold> m_hold;
    std::optional<AwakeEnd> m_lastEnd;
    int m_unreadableReads = 0;
    bool m_restorePending = false;
    Afterwards m_afterPendingRestoration = Afterwards::staySwitchedOn;
    bool m_stopping = false;
    std::unique_ptr<Timer> m_policyTimer;
    int m_connections = 0;
    qint64 m_idleSince; // monotonic milliseconds
    std::unique_ptr<Timer> m_idleWatch;
};

} // namespace tolm
