/*
 * Runs the controller that keeps the Mac awake against fake helper, lid, power, display and sleep
 * parts, all moved by one manual clock. Settings lead to a plan, the plan asks the helper for a
 * hold, and passes 15 seconds apart renew, end or release it. The tests watch the helper's call
 * log, the stored settings and the signals. Stored settings have to be in place before the
 * controller is made, and fake parts keep their state when a test makes a second controller. In
 * deferred mode the helper's answers wait for complete(), which lets a test change things while a
 * call is under way.
 */
#include "TolmMac/Awake/AwakeController.h"

#include "TolmMac/Awake/LidMonitor.h"
#include "testsupport/Awake/FakeDisplayControl.h"
#include "testsupport/Awake/FakeHelperConnection.h"
#include "testsupport/Awake/FakeLidSource.h"
#include "testsupport/Awake/FakePowerSource.h"
#include "testsupport/Awake/FakeSleepInhibitor.h"
#include "testsupport/Awake/MemorySettingsStore.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tolm;
using tolm::testing::ManualClock;
using tolm::testing::runTask;
using CallKind = FakeHelperConnection::CallKind;

namespace {

class AwakeControllerTest : public ::testing::Test {
protected:
    AwakeControllerTest() {
        // The fake daemon stamps its times from the same clock, so they can be compared exactly
        // with seconds().
        helper.now = [this] { return seconds(); };
        lid.setClosed(false);
        lid.setCausesSleep(true);
    }

    double seconds() const { return static_cast<double>(clock.nowMilliseconds()) / 1000.0; }

    // Has to run before make(), because the controller reads its stored settings when it is built.
    void store(AwakeMode mode) {
        AwakeSettings settings;
        settings.mode = mode;
        defaults.values.insert(AwakeController::settingsKey, settings.encoded());
    }

    // The old controller is destroyed only after the new one is built, and references to it are
    // then dead. The fakes live on, including whatever hold the daemon still has. Signals are
    // connected before start(), so nothing from the first pass is missed.
    AwakeController& make() {
        controller = std::make_unique<AwakeController>(
            AwakeController::Platform{clock, clock, defaults, helper, lid, power, display, inhibitor});
        controller->tasksRunning = [this] { return tasks; };
        QObject::connect(controller.get(), &AwakeController::holdEnded,
                         [this](const AwakeEnd& end) { ended.append(end); });
        QObject::connect(controller.get(), &AwakeController::awakeSecondsElapsed,
                         [this](double value) { awakeSeconds.append(value); });
        return *controller;
    }

    // Starts with a stored mode, so that the first pass already plans.
    AwakeController& startHolding(AwakeMode mode = AwakeMode::untilTurnedOff) {
        store(mode);
        make().start();
        EXPECT_TRUE(controller->holding());
        return *controller;
    }

    // The log also keeps calls the helper refused, so these counts are attempts and not holds that
    // were granted.
    QList<FakeHelperConnection::Call> holds() const { return helper.callsOf(CallKind::hold); }
    QList<FakeHelperConnection::Call> releases() const { return helper.callsOf(CallKind::release); }

    ManualClock clock;
    MemorySettingsStore defaults;
    FakeHelperConnection helper;
    FakeLidSource lid;
    FakePowerSource power;
    FakeDisplayControl display;
    FakeSleepInhibitor inhibitor;
    // Declared after the clock and the fakes, so it is destroyed before the objects it was given.
    std::unique_ptr<AwakeController> controller;
    bool tasks = false;
    QList<AwakeEnd> ended;
    QList<double> awakeSeconds;
};

TEST_F(AwakeControllerTest, RenewsEverySixtyToSeventyFiveSecondsUnderOneId) {
    const double start = seconds();
    auto& awake = startHolding();
    ASSERT_EQ(holds().size(), 1);
    const auto first = *holds().first().request;
    EXPECT_EQ(first.leaseSeconds, 300);
    EXPECT_EQ(first.batteryFloor, 15);
    EXPECT_EQ(first.reason, "Lid-closed mode");
    EXPECT_EQ(first.until, std::nullopt);
    EXPECT_EQ(awake.heldSince(), start);
    EXPECT_EQ(inhibitor.alive(), 1);
    EXPECT_EQ(inhibitor.reasons, QStringList{"Tolm lid-closed mode"});

    // Passes at 15, 30 and 45 s find no renewal due; the one at 60 s renews. The 300 s lease is
    // therefore five renewal intervals long, and one late renewal does not lose the hold.
    clock.advance(45'000);
    EXPECT_EQ(holds().size(), 1);
    clock.advance(15'000);
    EXPECT_EQ(holds().size(), 2);
    clock.advance(60'000);
    EXPECT_EQ(holds().size(), 3);
    for (const auto& call : holds()) {
        EXPECT_EQ(call.request->holdId, first.holdId);
    }
    EXPECT_EQ(inhibitor.alive(), 1);
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(AwakeControllerTest, WithTheModeOffAndNoHoldNothingRunsBetweenChanges) {
    auto& awake = make();
    int passes = 0;
    // A pass asks this once, so counting the questions counts the passes. It has to be swapped in
    // before start() for the first pass to be seen.
    awake.tasksRunning = [&passes] {
        ++passes;
        return false;
    };
    awake.start();
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(lid.subscribed());
    EXPECT_FALSE(power.subscribed());
    clock.advance(AwakeController::evaluationMilliseconds * 8);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(clock.pendingTimers(), 0);

    // A hold plans every 15 s and follows the lid and power.
    awake.turnOn(AwakeMode::untilTurnedOff);
    ASSERT_TRUE(awake.holding());
    EXPECT_TRUE(lid.subscribed());
    EXPECT_TRUE(power.subscribed());
    const int afterTurnOn = passes;
    clock.advance(AwakeController::evaluationMilliseconds * 2);
    EXPECT_EQ(passes, afterTurnOn + 2);

    // Off again: the pass that follows is the last.
    awake.turnOff();
    ASSERT_FALSE(awake.holding());
    EXPECT_FALSE(lid.subscribed());
    EXPECT_FALSE(power.subscribed());
    clock.advance(AwakeController::evaluationMilliseconds * 8);
    // Two passes came from the clock since turning on, and turning off may add up to two more. The
    // exact number is left open; what matters is that it then stops growing.
    EXPECT_LE(passes, afterTurnOn + 4);
    const int settled = passes;
    clock.advance(AwakeController::evaluationMilliseconds * 8);
    EXPECT_EQ(passes, settled);
}

TEST_F(AwakeControllerTest, PowerIsFollowedWhileTheModeWaitsAndMachineStateWhileAPageShowsIt) {
    auto& awake = make();
    awake.start();
    awake.setMachineStateShown(true);
    EXPECT_TRUE(lid.subscribed());
    EXPECT_TRUE(power.subscribed());
    awake.setMachineStateShown(false);
    EXPECT_FALSE(lid.subscribed());
    EXPECT_FALSE(power.subscribed());

    // Only on power, on battery: the plan waits for power, which is followed; the lid is not.
    awake.updateSettings([](AwakeSettings& settings) { settings.onlyOnPower = true; });
    // The charge is the same in both calls and only the flag for external power differs. The
    // change reaches the controller through notifyPower().
    power.setBattery(BatteryCharge::charge(80), false);
    power.notifyPower();
    awake.turnOn(AwakeMode::untilTurnedOff);
    EXPECT_FALSE(awake.holding());
    EXPECT_TRUE(power.subscribed());
    EXPECT_FALSE(lid.subscribed());
    power.setBattery(BatteryCharge::charge(80), true);
    power.notifyPower();
    // The clock has not moved, so the power message itself led to the pass that took the hold.
    EXPECT_TRUE(awake.holding());
    EXPECT_TRUE(lid.subscribed());
}

TEST_F(AwakeControllerTest, APageThatOpensShowsTheHelpersRegistrationAsItIsNow) {
    auto& awake = make();
    awake.start();
    ASSERT_EQ(awake.helperState(), HelperState::enabled());
    // Changed while the mode is off, when no pass reads it.
    helper.currentState = HelperState::requiresApproval();
    clock.advance(AwakeController::evaluationMilliseconds * 2);
    EXPECT_EQ(awake.helperState(), HelperState::enabled());
    awake.setMachineStateShown(true);
    EXPECT_EQ(awake.helperState(), HelperState::requiresApproval());
}

TEST_F(AwakeControllerTest, EachSliceAnnouncesOnlyItsRealChanges) {
    auto& awake = make();
    QSignalSpy settings(&awake, &AwakeController::settingsChanged);
    QSignalSpy holding(&awake, &AwakeController::holdingChanged);
    QSignalSpy heldSince(&awake, &AwakeController::heldSinceChanged);
    QSignalSpy working(&awake, &AwakeController::workingChanged);
    QSignalSpy plan(&awake, &AwakeController::planChanged);
    awake.start();
    EXPECT_EQ(holding.count(), 0);
    awake.turnOn(AwakeMode::untilTurnedOff);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(holding.count(), 1);
    EXPECT_EQ(heldSince.count(), 1);
    EXPECT_EQ(working.count(), 2); // on while the hold was asked for, off again
    EXPECT_GE(plan.count(), 1);

    plan.clear();
    working.clear();
    // Runs a pass by hand at the time of the last one. A pass that finds nothing new has to stay
    // silent, or views would redraw every 15 seconds.
    awake.evaluate(); // the renewal is not due and nothing else moved
    EXPECT_EQ(plan.count(), 0);
    EXPECT_EQ(working.count(), 0);
    awake.save(awake.settings()); // the same settings again
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(holding.count(), 1);
    EXPECT_EQ(heldSince.count(), 1);
}

TEST_F(AwakeControllerTest, HelperSlicesAnnounceOnlyTheirRealChanges) {
    auto& awake = make();
    QSignalSpy state(&awake, &AwakeController::helperStateChanged);
    QSignalSpy status(&awake, &AwakeController::helperStatusChanged);
    QSignalSpy error(&awake, &AwakeController::lastErrorChanged);
    QSignalSpy end(&awake, &AwakeController::lastEndChanged);

    helper.currentState = HelperState::requiresApproval();
    runTask(awake.refreshHelperStatus());
    runTask(awake.refreshHelperStatus()); // the same state again
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(status.count(), 0); // not enabled: the daemon was not asked

    helper.currentState = HelperState::enabled();
    runTask(awake.refreshHelperStatus());
    runTask(awake.refreshHelperStatus());
    EXPECT_EQ(state.count(), 2);
    // The first status counts as a change from having none; the second read brings the same one
    // and is not announced.
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(end.count(), 0);

    helper.daemon.lastEnd = AwakeEnd(AwakeEndReason::restartRecovery, seconds());
    runTask(awake.refreshHelperStatus());
    runTask(awake.refreshHelperStatus());
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(end.count(), 1);

    helper.onRegister = []() -> HelperState {
        throw UserFacingError("macOS did not register the Tolm helper.");
    };
    awake.installHelper();
    awake.installHelper(); // the same sentence again
    EXPECT_EQ(error.count(), 1);
    helper.onRegister = [] { return HelperState::enabled(); };
    awake.installHelper();
    EXPECT_EQ(error.count(), 2); // cleared by a registration that worked
    // The helper was enabled before the failed registration and after the one that worked, so the
    // state has changed only twice: to waiting for approval and back.
    EXPECT_EQ(state.count(), 2);
}

TEST_F(AwakeControllerTest, SettingsChangeRenewsAtOnceWithTheNewValues) {
    auto& awake = startHolding();
    clock.advance(20'000);
    // Renewal is not due for another 40 s, so the second hold call comes from the change alone.
    // The floor of 5 is raised to 10 in both the request and the stored settings, and the 80 below
    // is cut to 50.
    awake.updateSettings([](AwakeSettings& settings) { settings.batteryFloor = 5; });
    ASSERT_EQ(holds().size(), 2);
    EXPECT_EQ(holds().last().request->batteryFloor, 10);
    EXPECT_EQ(AwakeSettings::decode(defaults.values.value(AwakeController::settingsKey))->batteryFloor, 10);
    awake.updateSettings([](AwakeSettings& settings) { settings.batteryFloor = 80; });
    EXPECT_EQ(holds().last().request->batteryFloor, 50);
}

TEST_F(AwakeControllerTest, AdoptsTheHeldHoldAfterARelaunchAndRenewsItAtOnce) {
    const QUuid kept = QUuid::createUuid();
    // A daemon that still holds from an earlier run. The controller has to read the status first,
    // then renew under the id it found there; a new id would leave the old hold behind.
    helper.daemon.active = true;
    helper.daemon.holdId = kept;
    helper.daemon.startedAt = seconds() - 500;
    store(AwakeMode::untilTurnedOff);
    auto& awake = make();
    awake.start();
    ASSERT_EQ(helper.calls.size(), 2);
    EXPECT_EQ(helper.calls[0].kind, CallKind::status);
    EXPECT_EQ(helper.calls[1].kind, CallKind::hold);
    EXPECT_EQ(helper.calls[1].request->holdId, kept);
    EXPECT_TRUE(awake.holding());
    // The start comes from the daemon, so the time shown goes on counting across a relaunch.
    EXPECT_EQ(awake.heldSince(), seconds() - 500);
    EXPECT_EQ(awake.holdId(), kept);
    EXPECT_EQ(inhibitor.alive(), 1);
}

// One way the daemon can answer after it refused a renewal, with what has to become of the hold
// and of the mode.
struct RefusalRow {
    const char* name;
    std::optional<AwakeEndReason> daemonEnd; // nothing: the status cannot be read
    bool daemonStillActive;
    bool endsHold;
    bool turnsModeOff;
    // Lets GoogleTest print the row's name in a failure instead of the raw bytes of the structure.
    friend void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }
};

class AwakeRenewalRefused : public AwakeControllerTest, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(AwakeRenewalRefused, EndsAsTheDaemonSays) {
    const auto& row = GetParam();
    auto& awake = startHolding();
    // Lies halfway to the refusal at 60 s, so the comparison below shows whether the end carries
    // the daemon's time or the controller's.
    const double endedAt = seconds() + 30;
    // Refuses holds and answers the status read that follows. A returned string is the call's
    // error, and a returned status is its answer.
    helper.script =
        [&](const FakeHelperConnection::Call& call) -> std::optional<FakeHelperConnection::Outcome> {
        if (call.kind == CallKind::hold) {
            return QStringLiteral("Lid-closed mode ended: The battery reached your low-battery limit.");
        }
        if (!row.daemonEnd) {
            return QStringLiteral(
                "The Tolm helper is not responding. Turn lid-closed mode off and on again.");
        }
        AwakeHelperStatus status = helper.daemon;
        status.active = row.daemonStillActive;
        status.lastEnd = AwakeEnd(*row.daemonEnd, endedAt);
        return status;
    };
    clock.advance(60'000);
    EXPECT_EQ(awake.lastError(), "Lid-closed mode ended: The battery reached your low-battery limit.");
    EXPECT_EQ(awake.holding(), !row.endsHold);
    // A low or unreadable battery and critical heat switch the mode off, and the stored copy
    // follows. After an expired lease or a reached deadline the mode stays on, so a later pass may
    // ask again.
    EXPECT_EQ(awake.settings().mode == AwakeMode::off, row.turnsModeOff);
    EXPECT_EQ(AwakeSettings::decode(defaults.values.value(AwakeController::settingsKey))->mode ==
                  AwakeMode::off,
              row.turnsModeOff);
    if (row.endsHold) {
        ASSERT_EQ(ended.size(), 1);
        // Without a readable status the controller cannot know the reason, so it records a failure
        // at its own present time.
        const AwakeEnd expected =
            row.daemonEnd ? AwakeEnd(*row.daemonEnd, endedAt) : AwakeEnd(AwakeEndReason::failed, seconds());
        EXPECT_EQ(ended.first(), expected);
        EXPECT_EQ(awake.lastEnd(), expected);
        EXPECT_EQ(inhibitor.alive(), 0);
        EXPECT_EQ(awake.heldSince(), std::nullopt);
    } else {
        EXPECT_TRUE(ended.isEmpty());
        EXPECT_EQ(inhibitor.alive(), 1);
    }
    EXPECT_EQ(awake.helperStatus().has_value(), row.daemonEnd.has_value());
}

// The three flags are: daemon still active, hold ends, mode turns off. In the stillActive row the
// status also carries an old battery end, but an active daemon outweighs it and the hold stays.
// The names become part of the test names, so they must be unique and contain only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ends, AwakeRenewalRefused,
    ::testing::Values(RefusalRow{"batteryFloor", AwakeEndReason::batteryFloor, false, true, true},
                      RefusalRow{"batteryUnreadable", AwakeEndReason::batteryUnreadable, false, true, true},
                      RefusalRow{"criticalHeat", AwakeEndReason::criticalHeat, false, true, true},
                      RefusalRow{"leaseExpired", AwakeEndReason::leaseExpired, false, true, false},
                      RefusalRow{"deadlineReached", AwakeEndReason::deadlineReached, false, true, false},
                      RefusalRow{"stillActive", AwakeEndReason::batteryFloor, true, false, false},
                      RefusalRow{"statusUnreadable", std::nullopt, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AwakeControllerTest, HelperNoLongerEnabledEndsTheHoldWithoutAskingIt) {
    const QList<std::pair<HelperState, QString>> rows{
        {HelperState::requiresApproval(), AwakeController::approvalText},
        {HelperState::notRegistered(), AwakeController::helperOffText},
        {HelperState::unavailable(HelperState::missingHelperMessage), AwakeController::helperOffText}};
    // The fakes carry over from row to row, so their state is reset first. A daemon left active
    // would have its hold adopted by the next controller, which would then not start afresh.
    for (const auto& [state, text] : rows) {
        ended.clear();
        helper.currentState = HelperState::enabled();
        helper.daemon.active = false;
        auto& awake = startHolding();
        const int callsBefore = static_cast<int>(helper.calls.size());
        helper.currentState = state;
        clock.advance(15'000);
        EXPECT_FALSE(awake.holding());
        EXPECT_EQ(awake.lastError(), text);
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended.first().reason, AwakeEndReason::failed);
        // The count is unchanged, so not even a release was sent: a helper that is not enabled is
        // left alone.
        EXPECT_EQ(helper.calls.size(), callsBefore);
        EXPECT_EQ(inhibitor.alive(), 0);
        clock.advance(15'000);
        EXPECT_EQ(ended.size(), 1);
        EXPECT_EQ(helper.calls.size(), callsBefore);
    }
}

TEST_F(AwakeControllerTest, ARenewalReturningAfterAReleaseDoesNotHoldAgain) {
    // From here on the helper's answers wait until complete() delivers them one at a time.
    helper.deferred = true;
    store(AwakeMode::untilTurnedOff);
    auto& awake = make();
    awake.start();
    helper.complete(); // the first status read
    helper.complete(); // the first hold
    ASSERT_TRUE(awake.holding());
    const QUuid held = awake.holdId();

    clock.advance(60'000);
    ASSERT_EQ(helper.pendingCount(), 1); // the renewal is on its way
    // A settings change normally renews at once. Here a renewal is already under way, so no second
    // hold call may join it.
    awake.updateSettings([](AwakeSettings& settings) { settings.onlyOnPower = false; });
    EXPECT_EQ(helper.pendingCount(), 1); // never two hold calls at once
    awake.turnOff();
    EXPECT_TRUE(releases().isEmpty()); // the release waits for the renewal
    EXPECT_TRUE(awake.working());
    // Answers the renewal. Only then is the release sent, under the same id. Sent earlier, it
    // could be overtaken by the renewal and the daemon would go on holding.
    helper.complete();
    ASSERT_EQ(releases().size(), 1);
    EXPECT_EQ(releases().first().releaseId, held);
    helper.complete();
    EXPECT_FALSE(awake.holding());
    EXPECT_FALSE(awake.working());
    EXPECT_FALSE(helper.daemon.active);
    EXPECT_EQ(awake.lastEnd()->reason, AwakeEndReason::released);
    // holdEnded is kept for holds that end against the user's wish; a release the user asked for
    // only sets lastEnd.
    EXPECT_TRUE(ended.isEmpty());
    clock.advance(120'000);
    EXPECT_FALSE(awake.holding());
    EXPECT_EQ(holds().size(), 2);
    EXPECT_EQ(helper.pendingCount(), 0);
}

TEST_F(AwakeControllerTest, TurningOffWhileTheFirstHoldIsOnItsWayReleasesItWhenItArrives) {
    helper.deferred = true;
    auto& awake = make();
    awake.start();
    helper.complete(); // status
    awake.turnOn(AwakeMode::untilTurnedOff);
    ASSERT_EQ(helper.pendingCount(), 1);
    // The hold call cannot be taken back, so turning off only marks what has to happen when its
    // answer arrives.
    awake.turnOff();
    helper.complete();
    EXPECT_EQ(helper.pendingCount(), 1); // the release, sent once the hold arrived
    helper.complete();
    EXPECT_FALSE(awake.holding());
    EXPECT_FALSE(helper.daemon.active);
    EXPECT_EQ(inhibitor.alive(), 0);
}

TEST_F(AwakeControllerTest, ARenewalOfAHoldEndedMeanwhileIsReleasedNotAdopted) {
    helper.deferred = true;
    store(AwakeMode::untilTurnedOff);
    auto& awake = make();
    awake.start();
    helper.complete();
    helper.complete();
    clock.advance(60'000);
    ASSERT_EQ(helper.pendingCount(), 1);
    // Read now, because the pass at 75 s ends the hold while its renewal is still unanswered.
    const QUuid renewed = awake.holdId();
    helper.currentState = HelperState::requiresApproval();
    clock.advance(15'000); // ends the hold here
    ASSERT_FALSE(awake.holding());
    helper.currentState = HelperState::enabled();
    helper.complete(); // the renewal arrives late
    // The late answer belongs to a hold that has ended here. Taking it over would bring that hold
    // back, and ignoring it would leave the daemon holding, so it is released by its id.
    ASSERT_EQ(releases().size(), 1);
    EXPECT_EQ(releases().first().releaseId, renewed);
    helper.complete();
    EXPECT_FALSE(awake.holding());
    EXPECT_FALSE(helper.daemon.active);
}

TEST_F(AwakeControllerTest, TimedModeExpiresIntoOffAndReleases) {
    auto& awake = make();
    awake.start();
    awake.turnOn(AwakeMode::timed, 120);
    ASSERT_TRUE(awake.holding());
    EXPECT_EQ(holds().first().request->until, seconds() + 120);
    EXPECT_EQ(awake.remaining(), 120);
    // The end is at 120 s, which is also the time of a pass. The extra 15 s gives one more pass,
    // and there is still a single release.
    clock.advance(135'000);
    EXPECT_FALSE(awake.holding());
    EXPECT_EQ(awake.settings().mode, AwakeMode::off);
    EXPECT_EQ(awake.settings().until, std::nullopt);
    // The chosen length outlives the timer, while the end time itself is cleared.
    EXPECT_EQ(awake.settings().chosenDuration, 120);
    EXPECT_EQ(releases().size(), 1);
    EXPECT_EQ(awake.lastEnd()->reason, AwakeEndReason::released);
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_EQ(awake.remaining(), std::nullopt);
}

TEST_F(AwakeControllerTest, AwakeSecondsCountFromTheSecondPassAndStayWithinAMinute) {
    auto& awake = startHolding();
    EXPECT_TRUE(awakeSeconds.isEmpty());
    clock.advance(15'000);
    EXPECT_EQ(awakeSeconds, QList<double>{15});
    // Sets the wall clock back an hour. The pass 15 s later sees a difference of -3585 s, which
    // has to count as 0.
    clock.setWallTime(clock.nowMilliseconds() - 3'600'000);
    clock.advance(15'000);
    EXPECT_EQ(awakeSeconds.last(), 0);
    // Now two hours forward: 7215 s seem to have passed, and the count is cut to 60.
    clock.setWallTime(clock.nowMilliseconds() + 7'200'000);
    clock.advance(15'000);
    EXPECT_EQ(awakeSeconds.last(), 60);
    const int before = static_cast<int>(awakeSeconds.size());
    awake.turnOff();
    EXPECT_EQ(awakeSeconds.size(), before + 1); // the releasing pass still counts
    clock.advance(15'000);
    EXPECT_EQ(awakeSeconds.size(), before + 1);
}

TEST_F(AwakeControllerTest, ClosingTheLidDarkensTheDisplayAndKeepsItDark) {
    auto& awake = startHolding();
    lid.setClosed(true);
    // The message only starts the debounce; the change takes effect once the lid has kept its
    // position for that long.
    lid.sendMessage();
    clock.advance(LidMonitor::debounceMilliseconds);
    EXPECT_EQ(display.sleepRequests, 1);
    EXPECT_EQ(awake.statusTitle(), "Awake with the lid closed");
    clock.advance(30'000);
    EXPECT_EQ(display.sleepRequests, 1); // still asleep
    // Something woke the display while the lid was closed. The next pass darkens it again, and the
    // later pass in these 30 s finds it asleep and leaves it alone.
    display.wake();
    clock.advance(30'000);
    EXPECT_EQ(display.sleepRequests, 2);

    lid.setClosed(false);
    lid.sendMessage();
    clock.advance(LidMonitor::debounceMilliseconds);
    EXPECT_EQ(display.activities, QStringList{"Tolm lid opened"});
    EXPECT_TRUE(awake.holding());
    EXPECT_EQ(awake.statusTitle(), "Ready for the lid to close");
    // An awake display with the lid open is as it should be, so eight more passes ask for nothing.
    display.asleep = false;
    clock.advance(120'000);
    EXPECT_EQ(display.sleepRequests, 2);
}

TEST_F(AwakeControllerTest, LidChangesDoNothingWithoutDarkeningOrWithoutAHold) {
    store(AwakeMode::off);
    auto& awake = make();
    awake.start();
    lid.setClosed(true);
    lid.sendMessage();
    clock.advance(LidMonitor::debounceMilliseconds);
    EXPECT_EQ(display.sleepRequests, 0);

    awake.updateSettings([](AwakeSettings& settings) { settings.darkenDisplay = false; });
    awake.turnOn(AwakeMode::untilTurnedOff);
    ASSERT_TRUE(awake.holding());
    // Opens the lid first, so that closing it is a real change seen while a hold is active. The
    // extra minute below covers the regular passes too.
    lid.setClosed(false);
    lid.sendMessage();
    clock.advance(LidMonitor::debounceMilliseconds);
    lid.setClosed(true);
    lid.sendMessage();
    clock.advance(LidMonitor::debounceMilliseconds + 60'000);
    EXPECT_EQ(display.sleepRequests, 0);
}

TEST_F(AwakeControllerTest, ARefusedFirstHoldIsAskedAgainOnEveryPass) {
    helper.script =
        [](const FakeHelperConnection::Call& call) -> std::optional<FakeHelperConnection::Outcome> {
        if (call.kind == CallKind::hold) {
            return QStringLiteral("Connect your Mac to power to keep it awake.");
        }
        // No scripted answer: the fake helper then replies as it does without a script.
        return std::nullopt;
    };
    store(AwakeMode::untilTurnedOff);
    auto& awake = make();
    awake.start();
    EXPECT_FALSE(awake.holding());
    EXPECT_EQ(awake.lastError(), "Connect your Mac to power to keep it awake.");
    EXPECT_EQ(awake.statusTitle(), "Starting");
    clock.advance(30'000);
    // Asked at 0, 15 and 30 s under one id. No hold ever began, so nothing is reported as ended.
    EXPECT_EQ(holds().size(), 3);
    EXPECT_EQ(holds()[0].request->holdId, holds()[2].request->holdId);
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(AwakeControllerTest, TurnOnAndExtendKeepTheirBounds) {
    auto& awake = make();
    // Without a length, timed mode runs for an hour.
    awake.turnOn(AwakeMode::timed);
    EXPECT_EQ(awake.settings().until, seconds() + 3600);
    EXPECT_EQ(awake.settings().chosenDuration, 3600);
    clock.advance(7'200'000);
    awake.turnOff();
    awake.turnOn(AwakeMode::timed, 60);
    clock.advance(120'000);
    // Timed mode is set again by hand, without a new end, because extend() has to be tried on a
    // timer whose end has already passed.
    awake.save([&] {
        AwakeSettings settings = awake.settings();
        settings.mode = AwakeMode::timed;
        return settings;
    }());
    awake.extend(3600); // the end has passed: one hour from now
    EXPECT_EQ(awake.settings().until, seconds() + 3600);
    // Asks for 200 days in all. The end stops at 604740 s from now, one minute short of seven
    // days, however often it is extended.
    for (int step = 0; step < 200; ++step) {
        awake.extend(86400);
    }
    EXPECT_EQ(awake.settings().until, seconds() + 604740);

    awake.turnOn(AwakeMode::untilTurnedOff);
    EXPECT_EQ(awake.settings().until, std::nullopt);
    EXPECT_EQ(awake.settings().chosenDuration, std::nullopt);
    const int writes = defaults.writes;
    // This mode has no end to move, so nothing may change and nothing may be written.
    awake.extend(3600);
    EXPECT_EQ(defaults.writes, writes);
}

TEST_F(AwakeControllerTest, StoredSettingsAreReadAndBadOnesLeftAlone) {
    defaults.values.insert(AwakeController::settingsKey, R"({"mode":"whileTasksRun","batteryFloor":90})");
    EXPECT_EQ(make().settings().mode, AwakeMode::whileTasksRun);
    // A stored 90 is read as it stands; the upper limit of 50 is applied when settings are
    // changed, not when they are loaded.
    EXPECT_EQ(controller->settings().batteryFloor, 90);
    defaults.values.insert(AwakeController::settingsKey, R"({"mode":"sometimes"})");
    // An unknown mode makes the whole entry unreadable, and the defaults are used. The stored text
    // is not overwritten until a setting really changes.
    EXPECT_EQ(make().settings(), AwakeSettings());
    EXPECT_EQ(defaults.writes, 0);
    controller->updateSettings([](AwakeSettings& settings) { settings.acknowledgedSafety = true; });
    const auto stored = AwakeSettings::decode(defaults.values.value(AwakeController::settingsKey));
    EXPECT_TRUE(stored->acknowledgedSafety);
}

TEST_F(AwakeControllerTest, WhileTasksRunFollowsTheCallbackAndItsGrace) {
    store(AwakeMode::whileTasksRun);
    auto& awake = make();
    awake.start();
    EXPECT_FALSE(awake.holding());
    EXPECT_EQ(awake.statusTitle(), "Tolm keeps your Mac awake when Claude or Codex starts working.");
    tasks = true;
    clock.advance(15'000);
    ASSERT_TRUE(awake.holding());
    EXPECT_EQ(holds().last().request->reason, "Assistant tasks running");
    tasks = false;
    clock.advance(585'000); // 9:45 after the last task seen
    EXPECT_TRUE(awake.holding());
    // Reaches 600 s after the last pass that saw a task, and the hold is let go at exactly that
    // point.
    clock.advance(15'000);
    EXPECT_FALSE(awake.holding());
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(AwakeControllerTest, TasksSeenWhileTheModeIsOffAreNotedWithoutAPass) {
    auto& awake = make();
    int asked = 0;
    awake.tasksRunning = [this, &asked] {
        ++asked;
        return tasks;
    };
    awake.start();
    tasks = true;
    awake.taskActivityChanged();
    clock.advance(300'000);
    tasks = false;
    awake.taskActivityChanged();
    // The five minutes in between add no question, so activity is noted from the two change
    // messages alone.
    EXPECT_EQ(asked, 3) << "only the first pass and the two changes ask";
    EXPECT_EQ(clock.pendingTimers(), 0);

    // The grace counts from the moment the tasks were seen to stop, not from when they began.
    clock.advance(540'000);
    // 540 s after the tasks stopped is within the 600 s grace. Counted from when they began it
    // would be 840 s, and no hold would start.
    awake.turnOn(AwakeMode::whileTasksRun);
    EXPECT_TRUE(awake.holding());
    EXPECT_EQ(holds().last().request->reason, "Assistant tasks running");
    clock.advance(60'000);
    EXPECT_FALSE(awake.holding());

    // Nothing running before or now leaves the last activity where it was.
    awake.turnOff();
    // If this counted as activity, the grace would begin anew and the next turnOn would take a
    // hold.
    awake.taskActivityChanged();
    awake.turnOn(AwakeMode::whileTasksRun);
    EXPECT_FALSE(awake.holding());
}

TEST_F(AwakeControllerTest, QuitReleasesAHoldAndStopsTheLoop) {
    auto& awake = startHolding();
    tolm::testing::runTask(awake.prepareToQuit());
    EXPECT_FALSE(awake.holding());
    EXPECT_EQ(releases().size(), 1);
    // Long enough for two renewals, yet the hold count stays at one, so the loop has stopped.
    clock.advance(120'000);
    EXPECT_EQ(holds().size(), 1);

    store(AwakeMode::off);
    // Replaces the controller, so awake must not be used below. With no hold to give back,
    // quitting sends the helper nothing.
    auto& idle = make();
    idle.start();
    const auto calls = helper.calls.size();
    tolm::testing::runTask(idle.prepareToQuit());
    EXPECT_EQ(helper.calls.size(), calls);
}

TEST_F(AwakeControllerTest, InstallHelperOpensApprovalWhenAsked) {
    auto& awake = make();
    helper.onRegister = [] { return HelperState::requiresApproval(); };
    awake.installHelper();
    EXPECT_EQ(awake.helperState(), HelperState::requiresApproval());
    EXPECT_EQ(helper.approvalSettingsOpened, 1);
    helper.onRegister = []() -> HelperState {
        throw UserFacingError("macOS did not register the Tolm helper.");
    };
    // After a failed registration the helper is asked for its present state, which replaces the
    // approval state left by the first attempt.
    helper.currentState = HelperState::notRegistered();
    awake.installHelper();
    EXPECT_EQ(awake.lastError(), "macOS did not register the Tolm helper.");
    EXPECT_EQ(awake.helperState(), HelperState::notRegistered());
}

TEST_F(AwakeControllerTest, ARegistrationWaitingForThePasswordIsNotStartedTwice) {
    auto& awake = make();
    helper.currentState = HelperState::notRegistered();
    // Keeps the registration open until finishRegistration(), as it is while a password is
    // awaited. The second click has to be ignored meanwhile, and the state does not move early.
    helper.holdRegistration = true;
    helper.onRegister = [] { return HelperState::enabled(); };
    awake.installHelper();
    awake.installHelper();
    EXPECT_EQ(helper.registrations, 1);
    EXPECT_EQ(awake.helperState(), HelperState::notRegistered());
    helper.finishRegistration();
    EXPECT_EQ(awake.helperState(), HelperState::enabled());
    EXPECT_EQ(awake.lastError(), std::nullopt);
    // The mark that blocks a second registration is lifted when the first one ends, so this call
    // goes through.
    awake.installHelper();
    EXPECT_EQ(helper.registrations, 2);
}

TEST_F(AwakeControllerTest, StatusReadAdoptsADaemonEndWithoutTellingTheModel) {
    // This end happened before the controller existed. It is shown as the last end, but holdEnded
    // stays silent, because no hold of this run was lost.
    helper.daemon.lastEnd = AwakeEnd(AwakeEndReason::restartRecovery, seconds() - 10);
    auto& awake = make();
    awake.start();
    EXPECT_EQ(awake.lastEnd(), helper.daemon.lastEnd);
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_EQ(awake.statusTitle(), "Off");
}

} // namespace
