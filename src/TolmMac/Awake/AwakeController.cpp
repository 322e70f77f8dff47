/*
 * Turns settings, power and task activity into a plan and carries it out as a hold at the helper.
 * Timer passes, monitor signals and setting changes lead to evaluate(), which starts hold() or
 * release() detached and does not wait for them. Those two take turns through m_calls, and
 * m_holdId, replaced by finishHold(), tells a late reply which hold it was sent for. Coroutines
 * that use members after a wait check a QPointer first, since the controller may be gone by then.
 */
#include "TolmMac/Awake/AwakeController.h"

#include "TolmCore/AwakePlanner.h"
#include "TolmCore/Clock.h"
#include "TolmCore/Error.h"
#include "TolmCore/TimerFactory.h"
#include "TolmCore/TransportError.h"
#include "TolmMac/Awake/DisplayControl.h"
#include "TolmMac/Awake/HelperConnecting.h"
#include "TolmMac/Awake/LidMonitor.h"
#include "TolmMac/Awake/PowerMonitor.h"
#include "TolmMac/Awake/SettingsStore.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/Support/Log.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tolm {

namespace {

// The message of an Error is passed on; other failures get a fixed text, so what they carry is not
// shown.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        return failure.message();
    } catch (const TransportError&) {
        return QStringLiteral("The Tolm helper's answer could not be read.");
    } catch (...) {
        return QStringLiteral("The Tolm helper failed.");
    }
}

} // namespace

AwakeController::AwakeController(Platform platform, QObject* parent)
    : QObject(parent)
    , m_clock(platform.clock)
    , m_timers(platform.timers)
    , m_defaults(platform.defaults)
    , m_helper(platform.helper)
    , m_display(platform.display)
    , m_inhibitor(platform.inhibitor)
    , m_lid(std::make_unique<LidMonitor>(platform.lid, platform.timers))
    , m_power(std::make_unique<PowerMonitor>(platform.power)) {
    m_lastTick = now();
    connect(m_lid.get(), &LidMonitor::closedChanged, this, &AwakeController::lidChanged);
    connect(m_power.get(), &PowerMonitor::readingChanged, this, &AwakeController::evaluate);
    if (const auto stored = m_defaults.data(settingsKey)) {
        // Goes straight into the field, with no signal and no watching yet; start() catches up
        // through followNeeds(). Bytes that do not decode leave the defaults.
        if (const auto settings = AwakeSettings::decode(*stored)) {
            m_settings = *settings;
        }
    }
}

// Calls still waiting for their turn are never resumed once the controller is gone.
AwakeController::~AwakeController() = default;

double AwakeController::now() const {
    return static_cast<double>(m_clock.nowMilliseconds()) / 1000.0;
}

void AwakeController::start() {
    setHelperState(m_helper.state());
    // Until this is set followNeeds() returns at once. Both monitors are told not to watch before
    // they start, and followNeeds() then turns on what is needed.
    m_begun = true;
    m_lid->setWatched(false);
    m_power->setWatched(false);
    m_lid->start();
    m_power->start();
    m_stopped = false;
    followNeeds();
    runDetached(this, [this] { return startLoop(); });
}

void AwakeController::setMachineStateShown(bool shown) {
    m_machineStateShown = shown;
    // With the mode off no pass reads the helper's registration; a page that shows it reads it as it opens.
    if (shown && m_begun) {
        setHelperState(m_helper.state());
    }
    followNeeds();
}

// A hold or a helper call keeps the passes going even with the mode off, because a pass is what
// notices that the hold has to be released.
bool AwakeController::loopNeeded() const {
    return m_settings.mode != AwakeMode::off || m_holding || m_working;
}

void AwakeController::followNeeds() {
    if (!m_begun) {
        return;
    }
    m_lid->setWatched(m_holding || m_machineStateShown);
    m_power->setWatched(m_holding || m_settings.mode != AwakeMode::off || m_machineStateShown);
    // Restarts the passes only once startLoop() has led to the first one, and only when no timer
    // is pending, so repeated calls from the setters do not stack timers.
    if (m_loopStarted && !m_stopped && !m_timer && loopNeeded()) {
        QPointer<AwakeController> self(this);
        m_timer = m_timers.singleShot(evaluationMilliseconds, [self] {
            if (self) {
                self->scheduleEvaluation();
            }
        });
    }
}

QCoro::Task<> AwakeController::startLoop() {
    QPointer<AwakeController> self(this);
    // A hold the helper still keeps for this application is adopted before the first pass could ask for a
    // new one.
    co_await refreshHelperStatus();
    if (self) {
        self->scheduleEvaluation();
    }
}

void AwakeController::scheduleEvaluation() {
    // Drops the timer that fired; while it is set, followNeeds() takes a pass as pending and arms
    // none.
    m_timer.reset();
    if (m_stopped) {
        return;
    }
    m_loopStarted = true;
    QPointer<AwakeController> self(this);
    evaluate();
    // A pass may have restarted the loop already, or found nothing to come back for.
    if (!self || m_timer || m_stopped || !loopNeeded()) {
        return;
    }
    m_timer = m_timers.singleShot(evaluationMilliseconds, [self] {
        if (self) {
            self->scheduleEvaluation();
        }
    });
}

QCoro::Task<> AwakeController::prepareToQuit() {
    // Set first, so that the setters run by the release do not arm a new timer. A call in flight
    // counts as well, since it may be about to bring a hold.
    m_stopped = true;
    m_timer.reset();
    if (m_holding || m_working) {
        co_await release(QStringLiteral("quit"));
    }
}

void AwakeController::evaluate() {
    const double moment = now();
    const bool running = tasksRunning ? tasksRunning() : false;
    if (running) {
        m_lastTaskActivity = moment;
    }
    m_tasksSeenRunning = running;
    if (m_holding) {
        double elapsed = moment - m_lastTick;
        // Written this way round so that NaN, like a negative span, counts as 0. A clock set back
        // 20 s gives 0, a normal pass gives 15, and a gap of 300 s is reported as 60.
        if (!(elapsed >= 0)) {
            elapsed = 0;
        }
        Q_EMIT awakeSecondsElapsed(std::min(elapsed, 60.0));
    }
    // Moves on without a hold too, so that idle time before this pass is not counted once a hold
    // begins.
    m_lastTick = moment;
    setHelperState(m_helper.state());

    const AwakeInputs inputs{moment, m_power->onExternalPower(), running, m_lastTaskActivity};
    setPlan(AwakePlanner::plan(m_settings, inputs));

    switch (m_plan.kind()) {
    case AwakePlanState::Kind::waiting:
    case AwakePlanState::Kind::idle:
        // A hold still on its way is released once it arrives.
        if (m_holding || m_working) {
            runDetached(this, [this] { return release(QStringLiteral("plan")); });
        }
        break;
    case AwakePlanState::Kind::expired: {
        // The mode is switched off in the stored settings as well, so that neither a later pass
        // nor the next launch meets the old end time again.
        AwakeSettings copy = m_settings;
        copy.mode = AwakeMode::off;
        copy.until.reset();
        save(copy);
        if (m_holding || m_working) {
            runDetached(this, [this] { return release(QStringLiteral("expired")); });
        }
        break;
    }
    case AwakePlanState::Kind::hold:
        if (m_helperState.kind() == HelperState::Kind::enabled) {
            // A renewal confirmed at 100 lets the passes at 115, 130 and 145 go by and is due at
            // 160, with about 240 s of the 300 s lease left. An empty m_lastRenewal, as after
            // save() or an adoption, means ask now.
            if (m_holding && m_lastRenewal && moment - *m_lastRenewal < renewalSeconds) {
                break;
            }
            runDetached(this, [this, plan = m_plan.plan()] { return hold(plan); });
        } else {
            setLastError(m_helperState.kind() == HelperState::Kind::requiresApproval ? approvalText
                                                                                     : helperOffText);
            // Without an enabled helper the hold cannot be renewed, so it ends here and the user
            // is told.
            if (m_holding) {
                finishHold(AwakeEnd(AwakeEndReason::failed, moment), true);
            }
        }
        break;
    }
}

void AwakeController::taskActivityChanged() {
    const bool running = tasksRunning ? tasksRunning() : false;
    // Tasks that stop were running until now.
    if (running || m_tasksSeenRunning) {
        m_lastTaskActivity = now();
    }
    m_tasksSeenRunning = running;
}

void AwakeController::endCall(AsyncLock::Guard& call) {
    QPointer<AwakeController> self(this);
    call.release();
    // The next call, resumed by the release, may have run to its end already.
    if (self) {
        setWorking(m_calls.locked());
    }
}

// Asks for a new hold or renews the running one with the same kind of request. If another call has
// the turn, this one is dropped and not queued, as a later pass can ask again with a fresher plan.
QCoro::Task<> AwakeController::hold(AwakePlan plan) {
    std::optional<AsyncLock::Guard> call = m_calls.tryAcquire();
    if (!call) {
        co_return;
    }
    setWorking(true);
    QPointer<AwakeController> self(this);
    // Kept because finishHold() can replace m_holdId during the wait, as when a pass finds the
    // helper turned off.
    const QUuid sentId = m_holdId;
    const AwakeHoldRequest request(sentId, plan.until, leaseSeconds, m_settings.batteryFloor, plan.reason);
    std::exception_ptr failure;
    std::optional<AwakeHelperStatus> status;
    try {
        status = co_await m_helper.hold(request);
    } catch (...) {
        // C++ allows no co_await inside a handler, so the failure is stored and dealt with below,
        // where the helper may have to be asked again.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (m_holdId != sentId) {
        // The hold ended here while its renewal was on the way; the daemon must not keep it.
        if (status) {
            try {
                co_await m_helper.release(sentId);
            } catch (const std::exception&) {
                // The lease the daemon holds runs out by itself.
            }
            if (!self) {
                co_return;
            }
        }
    } else if (status) {
        setHelperStatus(status);
        m_lastRenewal = now();
        setLastError(std::nullopt);
        if (!m_holding) {
            setHolding(true);
            setHeldSince(now());
            qCInfo(Log::awake(), "lid-closed mode on");
        }
        beginActivity();
        m_lid->refresh();
    } else {
        setLastError(describe(failure));
        // A failed renewal does not prove that the hold is gone, so the helper's status decides.
        if (m_holding) {
            co_await noteHelperEnded();
            if (!self) {
                co_return;
            }
        }
    }
    endCall(*call);
}

QCoro::Task<> AwakeController::release(QString reason) {
    if (!m_holding && !m_working) {
        co_return;
    }
    QPointer<AwakeController> self(this);
    // Waits for its turn where hold() would give up, since a hold on its way has to land before it
    // can be released.
    AsyncLock::Guard call = co_await m_calls.acquire();
    if (!self) {
        co_return;
    }
    setWorking(true);
    // Asked again after the wait: the call before may have brought no hold, or an earlier release
    // may have ended it.
    if (!m_holding) {
        endCall(call);
        co_return;
    }
    try {
        const AwakeHelperStatus status = co_await m_helper.release(m_holdId);
        if (!self) {
            co_return;
        }
        setHelperStatus(status);
    } catch (...) {
        if (!self) {
            co_return;
        }
        // A failed release still ends the hold on this side; with no more renewals the daemon's
        // lease runs out.
        setLastError(describe(std::current_exception()));
    }
    finishHold(AwakeEnd(AwakeEndReason::released, now()), false);
    qCInfo(Log::awake(), "lid-closed mode off (%s)", qUtf8Printable(reason));
    endCall(call);
}

void AwakeController::finishHold(const AwakeEnd& end, bool notify) {
    // Goes first, so that lidChanged() ignores any change the lid refresh below brings up.
    setHolding(false);
    setHeldSince(std::nullopt);
    m_lastRenewal.reset();
    // The fresh id tells a hold() still waiting that its reply belongs to the hold that ended.
    m_holdId = QUuid::createUuid();
    setLastEnd(end);
    m_activity.reset();
    stopDisplayTimer();
    m_lid->refresh();
    if (notify) {
        Q_EMIT holdEnded(end);
    }
}

QCoro::Task<> AwakeController::noteHelperEnded() {
    QPointer<AwakeController> self(this);
    std::optional<AwakeHelperStatus> status;
    try {
        status = co_await m_helper.status();
    } catch (const std::exception&) {
        // A helper that cannot say how the hold ended ended it as a failure.
    }
    if (!self) {
        co_return;
    }
    setHelperStatus(status);
    // Still active means only the renewal failed. The hold stays, and as m_lastRenewal was not
    // moved on, the next pass that plans a hold tries again.
    if (status && status->active) {
        co_return;
    }
    const AwakeEnd end =
        status && status->lastEnd ? *status->lastEnd : AwakeEnd(AwakeEndReason::failed, now());
    finishHold(end, true);
    // With the mode left on, the next pass could ask for a new hold straight away, so these ends
    // switch it off. Other reasons, such as a failure, leave it on and let the passes retry.
    if (end.reason == AwakeEndReason::batteryFloor || end.reason == AwakeEndReason::batteryUnreadable ||
        end.reason == AwakeEndReason::criticalHeat) {
        AwakeSettings copy = m_settings;
        copy.mode = AwakeMode::off;
        copy.until.reset();
        save(copy);
    }
}

QCoro::Task<> AwakeController::refreshHelperState() {
    QPointer<AwakeController> self(this);
    const HelperState state = co_await m_helper.refreshedState();
    if (self) {
        setHelperState(state);
    }
}

QCoro::Task<> AwakeController::refreshHelperStatus() {
    QPointer<AwakeController> self(this);
    const HelperState state = co_await m_helper.refreshedState();
    if (!self) {
        co_return;
    }
    setHelperState(state);
    if (m_helperState.kind() != HelperState::Kind::enabled) {
        co_return;
    }
    AwakeHelperStatus status;
    try {
        status = co_await m_helper.status();
    } catch (...) {
        co_return;
    }
    if (!self) {
        co_return;
    }
    setHelperStatus(status);
    if (status.lastEnd && status.lastEnd != m_lastEnd && !m_holding) {
        setLastEnd(status.lastEnd);
    }
    // A call in flight may be starting a hold under our own id; it settles that itself.
    if (status.active && !m_holding && !m_working && status.holdId) {
        // Taking over the helper's id makes later renewals and the release name that hold. With no
        // renewal time, the pass below renews it at once if the plan is to hold, or releases it if
        // the plan is to wait.
        m_holdId = *status.holdId;
        setHolding(true);
        setHeldSince(status.startedAt);
        m_lastRenewal.reset();
        beginActivity();
        evaluate();
    }
}

void AwakeController::beginActivity() {
    // One token serves the whole hold: renewals come through here too and must not begin another.
    // finishHold() drops it.
    if (!m_activity) {
        m_activity = m_inhibitor.begin(activityReason);
    }
}

void AwakeController::turnOn(AwakeMode mode, std::optional<double> duration) {
    AwakeSettings copy = m_settings;
    copy.mode = mode;
    if (mode == AwakeMode::timed) {
        // Without a duration the timed mode lasts an hour: turned on at 1000, it ends at 4600.
        const double seconds = duration.value_or(3600);
        copy.until = now() + seconds;
        copy.chosenDuration = seconds;
    } else {
        copy.until.reset();
        copy.chosenDuration.reset();
    }
    save(copy);
    evaluate();
}

void AwakeController::extend(double seconds) {
    if (m_settings.mode != AwakeMode::timed) {
        return;
    }
    const double moment = now();
    AwakeSettings copy = m_settings;
    // Adds to the time left, or to now when the end has passed. At 1000, 600 more turns an end of
    // 1300 into 1900 and one of 900 into 1600. The cap counts from now, however often this is
    // called.
    const double base = std::max(moment, copy.until.value_or(moment));
    copy.until = std::min(base + seconds, moment + longestExtension);
    save(copy);
    evaluate();
}

void AwakeController::updateSettings(const std::function<void(AwakeSettings&)>& change) {
    AwakeSettings copy = m_settings;
    change(copy);
    copy.batteryFloor = AwakeSettings::clampedBatteryFloor(copy.batteryFloor);
    save(copy);
    evaluate();
}

void AwakeController::turnOff() {
    AwakeSettings copy = m_settings;
    copy.mode = AwakeMode::off;
    // Unlike turnOn() with an untimed mode, this leaves chosenDuration as it was.
    copy.until.reset();
    save(copy);
    evaluate();
}

void AwakeController::save(const AwakeSettings& settings) {
    // Whatever reaches the store keeps the floor the application enforces.
    AwakeSettings stored = settings;
    stored.batteryFloor = AwakeSettings::clampedBatteryFloor(stored.batteryFloor);
    setSettings(stored);
    // Forgetting the renewal makes the next pass send the new settings, such as the battery floor,
    // without waiting out the 60 s. save() runs no pass itself; callers that need one at once call
    // evaluate().
    m_lastRenewal.reset();
    m_defaults.setData(settingsKey, stored.encoded());
}

void AwakeController::installHelper() {
    if (!m_registering) {
        runDetached(this, [this] { return registerHelper(); });
    }
}

QCoro::Task<> AwakeController::registerHelper() {
    QPointer<AwakeController> self(this);
    m_registering = true;
    std::optional<HelperState> registered;
    std::optional<QString> failure;
    try {
        registered = co_await m_helper.registerHelper();
    } catch (...) {
        failure = describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    // Cleared before the outcome is looked at, so that installHelper() can try again after a
    // failure.
    m_registering = false;
    if (failure) {
        setLastError(failure);
        setHelperState(m_helper.state());
        co_return;
    }
    setHelperState(*registered);
    setLastError(std::nullopt);
    if (registered->kind() == HelperState::Kind::requiresApproval) {
        m_helper.openApprovalSettings();
    }
}

void AwakeController::lidChanged(bool closed) {
    if (!m_holding) {
        return;
    }
    // Ends the checks that belong to the previous lid state before new ones begin.
    stopDisplayTimer();
    if (closed) {
        if (!m_settings.darkenDisplay) {
            return;
        }
        m_display.sleepNow();
        scheduleDisplayCheck(m_displayGeneration);
    } else {
        m_display.declareUserActivity(QStringLiteral("Tolm lid opened"));
    }
    evaluate();
}

void AwakeController::stopDisplayTimer() {
    // Dropping the timer cannot stop a checkDisplay() that waits for its answer, so the number
    // marks it as stale: a check begun under 1 finds 2 once the lid opens, and quits.
    ++m_displayGeneration;
    m_displayTimer.reset();
}

void AwakeController::scheduleDisplayCheck(quint64 generation) {
    QPointer<AwakeController> self(this);
    m_displayTimer = m_timers.singleShot(displayMilliseconds, [self, generation] {
        if (self && self->m_displayGeneration == generation) {
            runDetached(self, [self, generation] { return self->checkDisplay(generation); });
        }
    });
}

QCoro::Task<> AwakeController::checkDisplay(quint64 generation) {
    if (!m_holding || !m_lid->closed() || !m_settings.darkenDisplay) {
        co_return;
    }
    QPointer<AwakeController> self(this);
    const bool asleep = co_await m_display.isAsleep();
    // The lid, the hold or the setting may have changed during the wait, so each condition is
    // tested again before the display is touched.
    if (!self || m_displayGeneration != generation || !m_holding || !m_lid->closed() ||
        !m_settings.darkenDisplay) {
        co_return;
    }
    if (!asleep) {
        m_display.sleepNow();
    }
    // Checks repeat every 30 s while the conditions last, so a display that wakes later is put
    // back to sleep.
    scheduleDisplayCheck(generation);
}

std::optional<double> AwakeController::remaining() const {
    if (m_settings.mode != AwakeMode::timed || !m_settings.until) {
        return std::nullopt;
    }
    return std::max(0.0, *m_settings.until - now());
}

QString AwakeController::statusTitle() const {
    // Comes before the plan, because a hold stays in place until its release is done, even when
    // the plan is already waiting.
    if (m_holding) {
        return m_lid->closed() ? QStringLiteral("Awake with the lid closed")
                               : QStringLiteral("Ready for the lid to close");
    }
    if (m_plan.kind() == AwakePlanState::Kind::waiting) {
        return m_plan.message();
    }
    // The mode is on with neither a hold nor a waiting plan, which includes the time the helper is
    // turned off.
    if (m_settings.mode != AwakeMode::off) {
        return QStringLiteral("Starting");
    }
    return QStringLiteral("Off");
}

template <typename T>
void AwakeController::assign(T& field, const T& value, void (AwakeController::*notify)()) {
    // The field is written before the signal goes out, so listeners that read it back get the new
    // value.
    if (!(field == value)) {
        field = value;
        Q_EMIT(this->*notify)();
    }
}

void AwakeController::setSettings(const AwakeSettings& value) {
    assign(m_settings, value, &AwakeController::settingsChanged);
    // The mode decides what is watched and whether passes run. setHolding() and setWorking() do
    // the same, as their flags count there too.
    followNeeds();
}

void AwakeController::setHelperState(const HelperState& value) {
    assign(m_helperState, value, &AwakeController::helperStateChanged);
}

void AwakeController::setHelperStatus(const std::optional<AwakeHelperStatus>& value) {
    assign(m_helperStatus, value, &AwakeController::helperStatusChanged);
}

void AwakeController::setPlan(const AwakePlanState& value) {
    assign(m_plan, value, &AwakeController::planChanged);
}

void AwakeController::setHolding(bool value) {
    assign(m_holding, value, &AwakeController::holdingChanged);
    followNeeds();
}

void AwakeController::setWorking(bool value) {
    assign(m_working, value, &AwakeController::workingChanged);
    followNeeds();
}

void AwakeController::setLastError(const std::optional<QString>& value) {
    assign(m_lastError, value, &AwakeController::lastErrorChanged);
}

void AwakeController::setLastEnd(const std::optional<AwakeEnd>& value) {
    assign(m_lastEnd, value, &AwakeController::lastEndChanged);
}

void AwakeController::setHeldSince(const std::optional<double>& value) {
    assign(m_heldSince, value, &AwakeController::heldSinceChanged);
}

} // namespace tolm
