/*
 * Keeps at most one hold that turns system sleep off, and sees to it that sleep is restored when
 * the hold ends. hold() decodes and validates a request and passes it to apply(), which journals
 * the hold before touching the sleep setting. A self-renewing timer then drives tick(), which ends
 * the hold or turns sleep off again if something reset it. Endings go through end(), which clears
 * m_hold only once restoration has succeeded and otherwise sets m_restorePending so that later
 * ticks retry. recover() overwrites m_hold from the journal, so it belongs before the first
 * request.
 */
#include "TolmAwakeHelperKit/AwakeHelperService.h"

#include "TolmAwakeHelperKit/HelperLog.h"
#include "TolmAwakeHelperKit/HoldJournal.h"
#include "TolmAwakeHelperKit/LidSensing.h"
#include "TolmAwakeHelperKit/LidSwitchPolicy.h"
#include "TolmAwakeHelperKit/PowerSampling.h"
#include "TolmAwakeHelperKit/SleepControlling.h"
#include "TolmAwakeShared/AwakeHelperIdentity.h"
#include "TolmAwakeShared/AwakeHelperInfo.h"
#include "TolmAwakeShared/AwakeHelperStatus.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/AwakePolicy.h"
#include "TolmAwakeShared/AwakeRequestError.h"

namespace tolm {

namespace {

// A failure's sentence: the message of the project's own errors, the description of anything else.
QString describe(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        return own->message();
    }
    if (const auto* coding = dynamic_cast<const TransportError*>(&error)) {
        return coding->description();
    }
    return QString::fromLocal8Bit(error.what());
}

// The result is a temporary: callers use its constData() within the same logging statement, after
// which the pointer is no longer valid.
QByteArray logText(const QString& text) {
    return HelperLog::loggable(text).toUtf8();
}

} // namespace

// The collaborators are held by reference and must outlive the service. The idle time starts here,
// so a process that no client reaches still gets a full idleTimeout.
AwakeHelperService::AwakeHelperService(SleepControlling& sleep, PowerSampling& power, HoldJournal& journal,
                                       LidSensing& lid, LidSwitchPolicy& lidPolicy, Clock& clock,
                                       TimerFactory& timers, QString bootSession,
                                       std::function<void(int)> exitProcess, Timing timing)
    : m_sleep(sleep)
    , m_power(power)
    , m_journal(journal)
    , m_lid(lid)
    , m_lidPolicy(lidPolicy)
    , m_clock(clock)
    , m_timers(timers)
    , m_bootSession(std::move(bootSession))
    , m_exitProcess(std::move(exitProcess))
    , m_timing(timing)
    , m_idleSince(clock.monotonicMilliseconds()) {}

// Destruction does not end a hold; shutdown() has to be called for that.
AwakeHelperService::~AwakeHelperService() = default;

// Wall-clock seconds with the fraction kept, so 1500 ms gives 1.5. This clock can be set back,
// which tick() and recover() allow for; idle time uses the monotonic clock instead.
double AwakeHelperService::now() const {
    return static_cast<double>(m_clock.nowMilliseconds()) / 1000.0;
}

QByteArray AwakeHelperService::helperInfo() const {
    try {
        return AwakeJSON::encode(AwakeHelperInfo(AwakeHelperIdentity::protocolVersion, helperVersion));
    } catch (const AwakeCodingError&) {
        return {};
    }
}

HelperServiceReply AwakeHelperService::reply(const HelperCaller& caller, std::optional<QString> message) {
    // While a restoration is pending this flag is false, although m_hold is still set and its
    // times are filled in below.
    AwakeHelperStatus status(AwakeHelperIdentity::protocolVersion, helperVersion,
                             m_hold && !m_restorePending);
    if (m_hold) {
        // Another user learns that a hold runs, not its id.
        if (m_hold->ownerUid == caller.uid) {
            status.holdId = m_hold->holdId;
        }
        status.startedAt = m_hold->startedAt;
        status.until = m_hold->until;
        status.leaseExpiresAt = m_hold->leaseExpiresAt;
    }
    // Read afresh for each reply, so the client sees the actual setting and not what the hold
    // implies.
    status.sleepDisabled = m_sleep.readSleepDisabled();
    status.lastEnd = m_lastEnd;
    HelperServiceReply answer;
    answer.message = std::move(message);
    try {
        answer.data = AwakeJSON::encode(status);
    } catch (const AwakeCodingError&) {
        answer.data = std::nullopt;
    }
    return answer;
}

// Exceptions from decoding, validation and apply() end here and become the reply's message, next
// to the status as it stands after the failure.
HelperServiceReply AwakeHelperService::hold(const QByteArray& request, const HelperCaller& caller) {
    try {
        // Checked before decoding, so an oversized request never reaches the parser; exactly 4096
        // bytes still pass.
        if (request.size() > maximumRequestSize) {
            throw AwakeRequestError(QStringLiteral("The request is too large."));
        }
        AwakeHoldRequest decoded;
        try {
            decoded = AwakeJSON::decode<AwakeHoldRequest>(request);
        } catch (const AwakeCodingError& error) {
            qCCritical(HelperLog::helper(), "invalid hold request: %s",
                       logText(error.description()).constData());
            throw AwakeRequestError(QStringLiteral("The request could not be read."));
        }
        apply(AwakePolicy::validate(decoded, now()), caller);
        return reply(caller);
    } catch (const std::exception& error) {
        return reply(caller, describe(error));
    }
}

// Starts a hold, or renews the one the caller already owns. A refusal is thrown as an error whose
// sentence hold() passes on to the client.
void AwakeHelperService::apply(const AwakeHoldRequest& request, const HelperCaller& caller) {
    if (m_stopping) {
        throw AwakeRequestError(QStringLiteral("The helper is stopping."));
    }
    // m_hold is still set in this state, so without this check the renewal below would revive a
    // hold that is already ending.
    if (m_restorePending) {
        throw AwakeRequestError(
            QStringLiteral("Sleep restoration is still pending. Try again after sleep is restored."));
    }
    const double start = now();
    const double leaseEnd = start + static_cast<double>(request.leaseSeconds);

    if (m_hold) {
        if (m_hold->ownerUid != caller.uid) {
            throw AwakeRequestError(QStringLiteral("Another hold is active."));
        }
        // Works on a copy so that a failed journal write leaves the current hold untouched. The
        // start time and sleepWasDisabledBefore carry over: sleep is off now because of the hold
        // itself, so a fresh reading would lose the value to restore.
        AwakeHold renewed = *m_hold;
        // A renewal may bring a new id; from then on release() refuses the old one.
        renewed.holdId = request.holdId;
        renewed.leaseExpiresAt = leaseEnd;
        renewed.until = request.until;
        renewed.batteryFloor = request.batteryFloor;
        renewed.reason = request.reason;
        const AwakeDecision decision =
            AwakePolicy::evaluate(renewed, start, m_power.read(), m_unreadableReads);
        if (decision.endReason) {
            // A renewal the policy turns down also ends the running hold, not just the request.
            end(*decision.endReason);
            throw AwakeRequestError(QStringLiteral("Lid-closed mode ended: ") +
                                    AwakeEndReasons::explanation(*decision.endReason));
        }
        m_journal.write(renewed);
        m_hold = renewed;
        assertSleepDisabled();
        return;
    }

    const auto sleepDisabled = m_sleep.readSleepDisabled();
    // The present setting decides what end() restores, so no hold starts while it is unknown.
    if (!sleepDisabled) {
        throw AwakeRequestError(QStringLiteral("macOS sleep settings could not be read. Try again."));
    }
    const AwakeHold started(request.holdId, start, request.until, leaseEnd, request.batteryFloor,
                            request.reason, *sleepDisabled, m_bootSession, caller.uid);
    // The count of unreadable readings starts at 0 for a new hold. Nothing is journalled or
    // changed yet, so the refusals below need no cleaning up.
    const AwakeDecision decision = AwakePolicy::evaluate(started, start, m_power.read(), 0);
    if (decision.endReason == AwakeEndReason::batteryFloor) {
        throw AwakeRequestError(QStringLiteral(
            "The battery is below your limit. Connect power to keep your Mac awake with the lid closed."));
    }
    if (decision.endReason == AwakeEndReason::criticalHeat) {
        throw AwakeRequestError(
            QStringLiteral("Your Mac is too hot to keep awake with the lid closed right now."));
    }
    try {
        // Written before sleep is turned off: if the process dies in between, recover() still
        // finds a record of what to restore.
        m_journal.write(started);
    } catch (...) {
        // No hold exists, so a journal left behind by a half-finished write would only mislead the next
        // start.
        m_journal.remove();
        throw;
    }
    // Set before the setting is changed, because end() does nothing without a hold and the failure
    // paths below rely on it.
    m_hold = started;
    if (!*sleepDisabled) {
        try {
            m_sleep.setSleepDisabled(true);
        } catch (const std::exception& error) {
            const QString message = describe(error);
            end(AwakeEndReason::failed);
            throw AwakeRequestError(message);
        }
    }
    // Read back because a call that returned without an error does not prove the setting took
    // effect. An unreadable setting also differs from true and ends the hold.
    if (m_sleep.readSleepDisabled() != true) {
        end(AwakeEndReason::failed);
        throw AwakeRequestError(QStringLiteral(
            "macOS did not keep sleep turned off. Another app may be changing sleep settings."));
    }
    m_unreadableReads = 0;
    qCInfo(HelperLog::helper(), "hold started");
    startPolicyTimer();
}

// Ends the caller's hold if the id matches. With no hold left the answer carries no message, so
// releasing twice is harmless.
HelperServiceReply AwakeHelperService::release(const QString& holdId, const HelperCaller& caller) {
    const auto id = AwakeJSON::parseUuid(holdId);
    if (!id) {
        return reply(caller, QStringLiteral("Unknown hold."));
    }
    if (!m_hold) {
        return reply(caller);
    }
    if (m_hold->ownerUid != caller.uid || *id != m_hold->holdId) {
        return reply(caller, QStringLiteral("Another hold is active."));
    }
    // A restoration under way keeps the reason the hold is really ending for.
    if (m_restorePending && m_hold->restoreReason) {
        end(*m_hold->restoreReason, m_afterPendingRestoration);
    } else {
        end(AwakeEndReason::released);
    }
    // end() reports a failed restoration through this flag, not by throwing, so it is looked at
    // again after the call.
    if (m_restorePending) {
        return reply(caller, QStringLiteral("Sleep could not be turned back on yet. Tolm will keep trying."));
    }
    return reply(caller);
}

HelperServiceReply AwakeHelperService::status(const HelperCaller& caller) {
    return reply(caller);
}

HelperServiceReply AwakeHelperService::refusal(const QString& message) {
    return reply(HelperCaller{-1}, message);
}

// Turns sleep back on and, if that works, forgets the hold. On failure the hold and its journal
// stay and the timer keeps running, so this may run many times for one hold and must stay
// repeatable.
void AwakeHelperService::end(AwakeEndReason reason, Afterwards afterwards) {
    if (!m_hold) {
        return;
    }
    AwakeHold ending = *m_hold;
    // Kept in the hold so that tick(), release() and shutdown() can retry with the same reason.
    ending.restoreReason = reason;
    m_hold = ending;
    try {
        m_journal.write(ending);
    } catch (const std::exception& error) {
        // Only logged, since a journal that cannot be written must not keep sleep from being
        // restored.
        qCCritical(HelperLog::helper(), "could not journal restoration: %s",
                   logText(describe(error)).constData());
    }
    bool turnedSleepOn = false;
    try {
        // If sleep was already off before the hold, the setting is left alone, and turnedSleepOn
        // stays false so that no sleep is requested either.
        if (!ending.sleepWasDisabledBefore) {
            m_sleep.setSleepDisabled(false);
            turnedSleepOn = true;
        }
    } catch (const std::exception& error) {
        qCCritical(HelperLog::helper(), "could not restore sleep: %s", logText(describe(error)).constData());
        m_restorePending = true;
        m_afterPendingRestoration = afterwards;
        m_lastEnd = AwakeEnd(reason, now());
        // Needed when no timer runs yet, as after a failed start or in recover(); otherwise it
        // changes nothing.
        startPolicyTimer();
        return;
    }
    m_restorePending = false;
    // Removed only after sleep is restored, so a process that dies earlier leaves the record for
    // the next start.
    m_journal.remove();
    m_hold.reset();
    m_unreadableReads = 0;
    m_lastEnd = AwakeEnd(reason, now());
    // The idle time counts from the end of the hold, not from the last connection before it.
    m_idleSince = m_clock.monotonicMilliseconds();
    stopPolicyTimer();
    qCInfo(HelperLog::helper(), "hold ended: %s", AwakeEndReasons::rawValue(reason).toUtf8().constData());
    if (turnedSleepOn && afterwards == Afterwards::sleepAsTheLidPolicySays) {
        sleepIfLidClosed();
    }
}

void AwakeHelperService::sleepIfLidClosed() {
    // With sleep off, closing the lid put nothing to sleep; now that it is back on, nothing will until the
    // lid opens and closes again, so a closed machine would run on until its battery is empty.
    // The system sleeps for a closed lid only where its lid policy says so (a docked machine, or one set
    // to ignore the lid, stays up), and so does the daemon.
    if (m_lid.lidClosed() != true) {
        // An unknown lid state also returns here; only a lid known to be closed leads to sleep.
        return;
    }
    const auto action = m_lidPolicy.closedLidAction(m_power.read().onExternalPower);
    if (action != LidSwitchPolicy::suspend) {
        qCInfo(HelperLog::helper(),
               "the lid is closed; the system's lid action is %s, so no sleep is asked for",
               action ? qPrintable(HelperLog::loggable(*action)) : "unknown");
        return;
    }
    try {
        m_sleep.sleepNow();
    } catch (const std::exception& error) {
        qCCritical(HelperLog::helper(), "could not ask the system to sleep: %s",
                   logText(describe(error)).constData());
    }
}

// Turns sleep off again if the setting was reset during a hold. Only a definite false counts; an
// unreadable setting is left for the next tick.
void AwakeHelperService::assertSleepDisabled() {
    if (!m_hold || m_sleep.readSleepDisabled() != false) {
        return;
    }
    qCWarning(HelperLog::helper(), "SleepDisabled was reset by another process; setting it again");
    // Something else has turned sleep on since, so on is now the state to restore. With the flag
    // still true, end() would skip the restoration and leave sleep off.
    if (m_hold->sleepWasDisabledBefore) {
        AwakeHold copy = *m_hold;
        copy.sleepWasDisabledBefore = false;
        try {
            m_journal.write(copy);
        } catch (const std::exception&) {
            // m_hold still has the old flag here, so end() leaves the setting alone, and sleep is
            // already on.
            end(AwakeEndReason::failed);
            return;
        }
        m_hold = copy;
    }
    try {
        m_sleep.setSleepDisabled(true);
    } catch (const std::exception&) {
        end(AwakeEndReason::failed);
    }
}

// One pass over the hold: a pending restoration is retried first and nothing else is done;
// otherwise the hold is limited, checked against fresh power readings, and ended or re-asserted.
void AwakeHelperService::tick() {
    if (!m_hold) {
        stopPolicyTimer();
        return;
    }
    if (m_restorePending) {
        end(m_hold->restoreReason.value_or(m_lastEnd ? m_lastEnd->reason : AwakeEndReason::failed),
            m_afterPendingRestoration);
        return;
    }
    if (const auto limited = AwakePolicy::bounded(*m_hold, now())) {
        qCWarning(HelperLog::helper(), "the clock moved back; limiting the hold to the longest lease");
        m_hold = *limited;
        try {
            // A failed write is ignored because the limited hold is already in force in memory.
            m_journal.write(*limited);
        } catch (const std::exception&) {
        }
    }
    const PowerReading power = m_power.read();
    // Counts unreadable battery readings in a row, up to 2: three of them give 1, 2, 2, and any
    // other reading sets it back to 0.
    m_unreadableReads = power.battery.kind == PowerReading::Battery::Kind::unreadable
                            ? std::min(m_unreadableReads + 1, 2)
                            : 0;
    const AwakeDecision decision = AwakePolicy::evaluate(*m_hold, now(), power, m_unreadableReads);
    if (decision.endReason) {
        end(*decision.endReason);
    } else {
        assertSleepDisabled();
    }
}

// Leaves a running timer as it is, so repeated calls do not put off the next tick.
void AwakeHelperService::startPolicyTimer() {
    if (m_policyTimer) {
        return;
    }
    scheduleTick();
}

void AwakeHelperService::scheduleTick() {
    m_policyTimer = m_timers.singleShot(m_timing.tickInterval, [this] {
        // Re-armed before the tick, which may stop it again.
        auto firing = std::move(m_policyTimer);
        scheduleTick();
        tick();
        // The fired timer is held until here so that replacing m_policyTimer does not destroy it
        // while its callback is running.
        firing.reset();
    });
}

void AwakeHelperService::stopPolicyTimer() {
    if (m_policyTimer) {
        m_policyTimer->cancel();
    }
    m_policyTimer.reset();
}

// Takes up what an earlier process left behind: a readable journal is resumed or ended, an
// unreadable one turns sleep back on, and with no journal nothing happens.
void AwakeHelperService::recover() {
    if (auto journalled = m_journal.read()) {
        if (const auto limited = AwakePolicy::bounded(*journalled, now())) {
            journalled = limited;
            try {
                m_journal.write(*journalled);
            } catch (const std::exception&) {
            }
        }
        const AwakeDecision decision = AwakePolicy::recover(*journalled, now(), m_bootSession);
        // Set before acting on the decision, because both assertSleepDisabled() and end() return
        // at once without a hold.
        m_hold = journalled;
        if (decision.isKeep()) {
            qCInfo(HelperLog::helper(), "resumed hold after a helper restart");
            assertSleepDisabled();
            startPolicyTimer();
        } else {
            end(*decision.endReason, Afterwards::staySwitchedOn);
        }
        return;
    }
    if (m_journal.exists()) {
        restoreAfterUnreadableJournal();
    }
}

// Without a readable record the earlier setting is unknown, so sleep is turned on whatever it was
// before.
void AwakeHelperService::restoreAfterUnreadableJournal() {
    qCCritical(HelperLog::helper(), "the hold journal could not be read; turning sleep back on");
    try {
        m_sleep.setSleepDisabled(false);
    } catch (const std::exception& error) {
        qCCritical(HelperLog::helper(), "could not restore sleep: %s", logText(describe(error)).constData());
        // The journal stays in place, so the next recover() comes back to it.
        return;
    }
    m_journal.remove();
    m_lastEnd = AwakeEnd(AwakeEndReason::failed, now());
}

void AwakeHelperService::startIdleWatch() {
    scheduleIdleCheck();
}

void AwakeHelperService::scheduleIdleCheck() {
    m_idleWatch = m_timers.singleShot(m_timing.idleCheckInterval, [this] {
        auto firing = std::move(m_idleWatch);
        scheduleIdleCheck();
        idleCheck();
        firing.reset();
    });
}

void AwakeHelperService::idleCheck() {
    if (m_hold || m_restorePending || m_connections > 0 || m_stopping) {
        return;
    }
    // With the default timing, checks run about every 30 s. Idle since 0 s, the process exits at
    // the 120 s check; idle since 10 s, that check sees only 110 s and the exit comes at 150 s.
    if (m_clock.monotonicMilliseconds() - m_idleSince >= m_timing.idleTimeout) {
        qCInfo(HelperLog::helper(), "idle, exiting");
        if (m_idleWatch) {
            // The next check is already armed by now, so it is cancelled in case the exit callback
            // returns.
            m_idleWatch->cancel();
        }
        m_exitProcess(0);
    }
}

void AwakeHelperService::connectionOpened() {
    ++m_connections;
}

void AwakeHelperService::connectionClosed() {
    m_connections = std::max(0, m_connections - 1);
    m_idleSince = m_clock.monotonicMilliseconds();
}

// Sets m_stopping first, so that apply() refuses new holds and an idle check does nothing from
// here on.
bool AwakeHelperService::shutdown() {
    m_stopping = true;
    if (m_idleWatch) {
        m_idleWatch->cancel();
    }
    if (m_hold) {
        end(m_restorePending && m_hold->restoreReason ? *m_hold->restoreReason : AwakeEndReason::released,
            Afterwards::staySwitchedOn);
    }
    // end() starts the timer when restoration fails; no retry is wanted after this point, and the
    // false result reports the failure.
    stopPolicyTimer();
    return !m_restorePending;
}

} // namespace tolm
