/*
 * Drives the helper's hold service in-process, with fakes for the sleep switch, power, lid and lid
 * policy, a journal in a temporary folder and a clock the tests move by hand. Requests enter as
 * JSON through hold() and release(), and the tests compare the reply with the fakes, the journal
 * and the recorded exits. Timers fire inside clock.advance(), so a fake has to be changed before
 * the advance that should notice it. The parameterised suites cover refused starts, timed endings,
 * recovery from a journal and the request to sleep after an ending.
 */
#include "TolmAwakeHelperKit/AwakeHelperService.h"

#include "TolmAwakeShared/AwakeHelperStatus.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "testsupport/Helper/HelperFakes.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace tolm;
using tolm::testing::FakeLid;
using tolm::testing::FakeLidPolicy;
using tolm::testing::FakePower;
using tolm::testing::FakeSleep;
using tolm::testing::ManualClock;
using tolm::testing::TemporaryFolder;
using tolm::testing::TestJournal;

// Two different uids; the journal stores the owner's uid, and the service decides by it who may
// renew, release or see a hold.
const HelperCaller alice{501};
const HelperCaller bob{502};

// Member order matters here. The journal's path comes from folder, and service is built from the
// members above it, so service has to stay last: it is then constructed after them and destroyed
// before them.
class HoldService : public ::testing::Test {
protected:
    TemporaryFolder folder;
    ManualClock clock;
    FakeSleep sleep;
    FakePower power;
    FakeLid lid;
    FakeLidPolicy lidPolicy;
    TestJournal journal{QDir(folder.path()).filePath(QStringLiteral("state"))};
    // Collects the exit statuses the service asks for, so that an idle exit does not end the test
    // process.
    QList<int> exits;
    std::unique_ptr<AwakeHelperService> service = makeService(QStringLiteral("boot-1"));

    // The same clock is passed twice, so recorded times and timers stay in step. Calling this
    // again over the same fakes and journal stands for a restart of the helper.
    std::unique_ptr<AwakeHelperService> makeService(const QString& boot) {
        return std::make_unique<AwakeHelperService>(sleep, power, journal, lid, lidPolicy, clock, clock, boot,
                                                    [this](int status) { exits.append(status); });
    }

    // Holds carry times in seconds while the clock counts milliseconds: advance(100'000) raises
    // now() by 100.
    double now() const { return static_cast<double>(clock.nowMilliseconds()) / 1000.0; }

    // The defaults pass the service's own checks: a lease of 300 s and a floor of 20 percent. The
    // request's constructor takes until before the lease, unlike this helper.
    static QByteArray request(const QUuid& id, qint64 lease = 300, qint64 floor = 20,
                              std::optional<double> until = std::nullopt) {
        return AwakeJSON::encode(AwakeHoldRequest(id, until, lease, floor, QStringLiteral("Build")));
    }

    // EXPECT_TRUE does not stop the function, so value_or keeps a missing body from being read out
    // of an empty optional.
    static AwakeHelperStatus statusOf(const HelperServiceReply& reply) {
        EXPECT_TRUE(reply.data);
        return AwakeJSON::decode<AwakeHelperStatus>(reply.data.value_or(QByteArray()));
    }

    AwakeHold journalled(AwakeHold hold) {
        journal.write(hold);
        return hold;
    }

    // A record as an earlier run would have left it: owned by alice and started 60 s ago. Tests
    // choose the boot session and the lease end, the two values that decide whether recover()
    // resumes the hold.
    AwakeHold holdRecord(const QString& boot, double leaseEnd) const {
        return AwakeHold(QUuid::createUuid(), now() - 60, std::nullopt, leaseEnd, 20, QStringLiteral("Build"),
                         false, boot, alice.uid);
    }
};

TEST_F(HoldService, StartsAHoldRenewsItAndReleasesIt) {
    const QUuid id = QUuid::createUuid();
    const double started = now();
    auto reply = service->hold(request(id), alice);
    EXPECT_EQ(reply.message, std::nullopt);
    auto status = statusOf(reply);
    EXPECT_TRUE(status.active);
    EXPECT_EQ(status.holdId, id);
    EXPECT_EQ(status.startedAt, started);
    EXPECT_EQ(status.leaseExpiresAt, started + 300);
    EXPECT_EQ(status.sleepDisabled, true);
    EXPECT_EQ(sleep.sets, QList<bool>{true});
    ASSERT_TRUE(journal.read());
    EXPECT_EQ(journal.read()->ownerUid, alice.uid);

    // The renewed lease counts from the moment of renewal, not from the old end: 100 s + 600 s
    // gives started + 700, where adding to the old lease would give started + 900. The start time
    // does not move.
    clock.advance(100'000);
    reply = service->hold(request(id, 600), alice);
    EXPECT_EQ(reply.message, std::nullopt);
    status = statusOf(reply);
    EXPECT_EQ(status.startedAt, started);
    EXPECT_EQ(status.leaseExpiresAt, started + 100 + 600);
    EXPECT_EQ(journal.read()->leaseExpiresAt, started + 700);
    // Still the single switch from the start: a renewal does not set sleep off again while it is
    // already off.
    EXPECT_EQ(sleep.sets, QList<bool>{true});

    // The id is sent in lower case to show that its letter case does not matter.
    reply = service->release(AwakeJSON::uuidText(id).toLower(), alice);
    EXPECT_EQ(reply.message, std::nullopt);
    status = statusOf(reply);
    EXPECT_FALSE(status.active);
    EXPECT_EQ(status.holdId, std::nullopt);
    EXPECT_EQ(status.lastEnd, AwakeEnd(AwakeEndReason::released, started + 100));
    EXPECT_EQ(sleep.sets, (QList<bool>{true, false}));
    EXPECT_FALSE(journal.exists());
    // The lid is open in this test, which is why no request to sleep follows the release.
    EXPECT_EQ(lid.closed, false);
    EXPECT_EQ(sleep.sleepNowCalls, 0);
}

// A second id from the same uid replaces the first without ending the hold, so the start time
// stays. The first id is dead from then on: a late release from the earlier client must not end
// the hold its successor relies on.
TEST_F(HoldService, TheSameUserTakesTheHoldOverUnderANewId) {
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    const double started = now();
    service->hold(request(first), alice);
    clock.advance(1000);
    auto status = statusOf(service->hold(request(second), alice));
    EXPECT_EQ(status.holdId, second);
    EXPECT_EQ(status.startedAt, started);

    EXPECT_EQ(service->release(AwakeJSON::uuidText(first), alice).message, "Another hold is active.");
    EXPECT_TRUE(service->currentHold());
    // Text that is no id at all gets a different message from a valid id that does not match.
    EXPECT_EQ(service->release(QStringLiteral("not-an-id"), alice).message, "Unknown hold.");
    EXPECT_EQ(service->release(AwakeJSON::uuidText(second), alice).message, std::nullopt);
    EXPECT_FALSE(service->currentHold());
}

// Bob even sends the correct id when releasing, and is still refused, so knowing the id is not
// enough. His status tells him that a hold is active but leaves out its id, which alice still
// gets.
TEST_F(HoldService, AnotherUserCannotRenewReleaseOrSeeTheHold) {
    const QUuid id = QUuid::createUuid();
    service->hold(request(id), alice);

    auto reply = service->hold(request(QUuid::createUuid()), bob);
    EXPECT_EQ(reply.message, "Another hold is active.");
    EXPECT_EQ(service->currentHold()->holdId, id);

    reply = service->release(AwakeJSON::uuidText(id), bob);
    EXPECT_EQ(reply.message, "Another hold is active.");
    EXPECT_TRUE(service->currentHold());

    const auto status = statusOf(service->status(bob));
    EXPECT_TRUE(status.active);
    EXPECT_EQ(status.holdId, std::nullopt);
    EXPECT_EQ(statusOf(service->status(alice)).holdId, id);
}

// If sleep was off already, the service has nothing to switch at the start and must switch nothing
// at the end, or it would undo someone else's setting. With sleep still off, a closed lid leads to
// no request to sleep either.
TEST_F(HoldService, LeavesSleepOffWhenItWasOffBeforeTheHold) {
    sleep.disabled = true;
    const QUuid id = QUuid::createUuid();
    service->hold(request(id), alice);
    EXPECT_TRUE(sleep.sets.isEmpty());
    EXPECT_TRUE(service->currentHold()->sleepWasDisabledBefore);

    lid.closed = true;
    service->release(AwakeJSON::uuidText(id), alice);
    EXPECT_TRUE(sleep.sets.isEmpty());
    EXPECT_TRUE(sleep.disabled);
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(sleep.sleepNowCalls, 0);
}

TEST_F(HoldService, AcceptsRequestsUpToTheSizeLimit) {
    QByteArray body = request(QUuid::createUuid());
    // Pads the JSON with spaces after its opening brace, which a parser ignores, so the body is
    // exactly 4096 bytes and still valid.
    body.insert(1, QByteArray(4096 - body.size(), ' '));
    ASSERT_EQ(body.size(), 4096);
    EXPECT_EQ(service->hold(body, alice).message, std::nullopt);

    // One more space makes 4097 bytes. The body would otherwise be a valid renewal, so size is the
    // sole reason for the refusal, and the running hold is left as it was.
    body.insert(1, ' ');
    const auto reply = service->hold(body, alice);
    EXPECT_EQ(reply.message, "The request is too large.");
    EXPECT_TRUE(statusOf(reply).active);
}

struct RefusalRow {
    const char* name;
    // Runs before the request and puts one fake into the state that should cause the refusal.
    std::function<void(FakeSleep&, FakePower&, TestJournal&)> arrange;
    QByteArray body;
    const char* message;
    friend void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }
};

class HoldServiceRefusal : public HoldService, public ::testing::WithParamInterface<RefusalRow> {};

// A refusal still carries a status body beside its message. The row where sleep cannot be switched
// also shows that cleaning up works: the journal is written before the switch, so the record has
// to be removed again when the switch fails.
TEST_P(HoldServiceRefusal, AnswersWithTheStatusAndStartsNothing) {
    GetParam().arrange(sleep, power, journal);
    const auto reply = service->hold(GetParam().body, alice);
    EXPECT_EQ(reply.message, QString::fromUtf8(GetParam().message));
    EXPECT_FALSE(statusOf(reply).active);
    EXPECT_FALSE(service->currentHold());
    EXPECT_FALSE(sleep.disabled);
    EXPECT_FALSE(QFileInfo::exists(journal.file()));
}

const auto nothing = [](FakeSleep&, FakePower&, TestJournal&) {};
// Acceptable in itself, so rows that use it are refused because of the arranged fake and not the
// request.
const QByteArray valid =
    AwakeJSON::encode(AwakeHoldRequest(QUuid::createUuid(), std::nullopt, 300, 20, QStringLiteral("Build")));

INSTANTIATE_TEST_SUITE_P(
    Table, HoldServiceRefusal,
    ::testing::Values(
        RefusalRow{"undecodable", nothing, R"({"holdId":"x"})", "The request could not be read."},
        RefusalRow{"notJson", nothing, "\x01\x02", "The request could not be read."},
        RefusalRow{"leaseOutOfRange", nothing,
                   AwakeJSON::encode(AwakeHoldRequest(QUuid::createUuid(), std::nullopt, 30, 20, QString())),
                   "The renewal window must be between 60 and 900 seconds."},
        RefusalRow{"settingUnreadable",
                   [](FakeSleep& sleep, FakePower&, TestJournal&) { sleep.readable = false; }, valid,
                   "macOS sleep settings could not be read. Try again."},
        RefusalRow{
            "belowTheFloor",
            [](FakeSleep&, FakePower& power, TestJournal&) {
                // 19 is one below the floor of 20 in the request, and the machine is not on
                // external power.
                power.reading = {PowerReading::Battery::charge(19), false, false};
            },
            valid,
            "The battery is below your limit. Connect power to keep your Mac awake with the lid closed."},
        RefusalRow{"tooHot",
                   [](FakeSleep&, FakePower& power, TestJournal&) {
                       // Charge is high and external power is connected, so heat alone has to be
                       // enough for a refusal.
                       power.reading = {PowerReading::Battery::charge(90), true, true};
                   },
                   valid, "Your Mac is too hot to keep awake with the lid closed right now."},
        RefusalRow{"journalUnwritable",
                   [](FakeSleep&, FakePower&, TestJournal& journal) { journal.failWrites = true; }, valid,
                   "The hold journal could not be written."},
        RefusalRow{"sleepCannotBeSwitched",
                   [](FakeSleep& sleep, FakePower&, TestJournal&) { sleep.failDisabling = true; }, valid,
                   "pmset exited with status 1."}),
    [](const auto& info) { return std::string(info.param.name); });

// The service can notice this only by reading the setting back after switching it. The attempt
// then counts as a hold that ended, so lastEnd() says failed and the journal is gone.
TEST_F(HoldService, EndsAsFailedWhenSleepDoesNotStayOff) {
    sleep.ignoreDisabling = true;
    const auto reply = service->hold(request(QUuid::createUuid()), alice);
    EXPECT_EQ(reply.message,
              "macOS did not keep sleep turned off. Another app may be changing sleep settings.");
    EXPECT_FALSE(service->currentHold());
    EXPECT_EQ(service->lastEnd()->reason, AwakeEndReason::failed);
    EXPECT_FALSE(journal.exists());
}

// Renewals go through the battery check too: 10 is under the floor of 20. The running hold is
// ended inside the call, and the reply names the ending instead of the message a refused start
// would give.
TEST_F(HoldService, ARenewalBelowTheFloorEndsTheHold) {
    const QUuid id = QUuid::createUuid();
    service->hold(request(id), alice);
    power.reading = {PowerReading::Battery::charge(10), false, false};
    const auto reply = service->hold(request(id), alice);
    EXPECT_EQ(reply.message, "Lid-closed mode ended: The battery reached your low-battery limit.");
    const auto status = statusOf(reply);
    EXPECT_FALSE(status.active);
    EXPECT_EQ(status.holdId, std::nullopt);
    EXPECT_EQ(status.lastEnd->reason, AwakeEndReason::batteryFloor);
    EXPECT_FALSE(sleep.disabled);
}

// The new lease has to reach the journal before it counts in memory. Otherwise memory would say 60
// + 900 = 960 s while the file still said 300, and a restart would go by the shorter one.
TEST_F(HoldService, AFailedJournalWriteKeepsTheOldLease) {
    const QUuid id = QUuid::createUuid();
    service->hold(request(id, 300), alice);
    const double leaseEnd = service->currentHold()->leaseExpiresAt;
    journal.failWrites = true;
    clock.advance(60'000);
    EXPECT_EQ(service->hold(request(id, 900), alice).message, "The hold journal could not be written.");
    EXPECT_EQ(service->currentHold()->leaseExpiresAt, leaseEnd);
}

struct TickEndRow {
    const char* name;
    std::function<void(FakePower&)> change;
    // Milliseconds from the start of the hold to the tick that should end it.
    qint64 advance;
    AwakeEndReason reason;
    friend void PrintTo(const TickEndRow& row, std::ostream* out) { *out << row.name; }
};

class HoldServiceTick : public HoldService, public ::testing::WithParamInterface<TickEndRow> {};

TEST_P(HoldServiceTick, EndsTheHoldOnTheTimer) {
    // The until time lies 600 s ahead, beyond the longest row, so it cannot be what ends the hold.
    service->hold(request(QUuid::createUuid(), 300, 20, now() + 600), alice);
    GetParam().change(power);
    // Stops one millisecond short, then takes the last step, which pins the ending to the tick
    // itself. With heat the hold still runs at 14'999 ms and is over at 15'000, even though the
    // heat was there from the beginning.
    clock.advance(GetParam().advance - 1);
    EXPECT_TRUE(service->currentHold());
    clock.advance(1);
    EXPECT_FALSE(service->currentHold());
    EXPECT_EQ(service->lastEnd()->reason, GetParam().reason);
    EXPECT_FALSE(sleep.disabled);
    EXPECT_FALSE(journal.exists());
}

// The service checks every 15 s. Heat and a low charge end the hold at the first check, an
// unreadable battery needs two checks in a row and so takes 30 s, and a 300 s lease ends at the
// twentieth check.
INSTANTIATE_TEST_SUITE_P(
    Table, HoldServiceTick,
    ::testing::Values(TickEndRow{"heat", [](FakePower& power) { power.reading.thermalCritical = true; },
                                 15'000, AwakeEndReason::criticalHeat},
                      TickEndRow{
                          "floor",
                          [](FakePower& power) { power.reading.battery = PowerReading::Battery::charge(5); },
                          15'000, AwakeEndReason::batteryFloor},
                      TickEndRow{"unreadableTwice",
                                 [](FakePower& power) {
                                     power.reading.battery = PowerReading::Battery::unreadableCharge();
                                 },
                                 30'000, AwakeEndReason::batteryUnreadable},
                      TickEndRow{"lease", [](FakePower&) {}, 300'000, AwakeEndReason::leaseExpired}),
    [](const auto& info) { return std::string(info.param.name); });

// Only consecutive failures count. The samples are unreadable at 15 s (one), 50 percent at 30 s
// (back to none), unreadable at 45 s (one, so the hold goes on) and unreadable at 60 s (two, so it
// ends).
TEST_F(HoldService, AReadableBatteryBetweenUnreadableSamplesStartsTheCountAgain) {
    service->hold(request(QUuid::createUuid()), alice);
    const auto unreadable = PowerReading{PowerReading::Battery::unreadableCharge(), false, false};
    power.reading = unreadable;
    clock.advance(15'000);
    power.reading = {PowerReading::Battery::charge(50), false, false};
    clock.advance(15'000);
    power.reading = unreadable;
    clock.advance(15'000);
    EXPECT_TRUE(service->currentHold());
    clock.advance(15'000);
    EXPECT_EQ(service->lastEnd()->reason, AwakeEndReason::batteryUnreadable);
}

TEST_F(HoldService, SetsSleepOffAgainWhenAnotherProgramTurnedItOn) {
    // Sleep is off beforehand, so the hold starts without switching anything and remembers that it
    // should leave sleep off.
    sleep.disabled = true;
    service->hold(request(QUuid::createUuid()), alice);
    sleep.disabled = false;
    clock.advance(15'000);
    // At the next check the service turns sleep off itself. From then on the setting is its own,
    // so the earlier mark is cleared in memory and in the journal; if it stayed, the end of the
    // hold would leave sleep off.
    EXPECT_EQ(sleep.sets, QList<bool>{true});
    EXPECT_FALSE(service->currentHold()->sleepWasDisabledBefore);
    EXPECT_FALSE(journal.read()->sleepWasDisabledBefore);
}

// An ending whose switch fails stays pending: the hold is no longer active, but its id and journal
// remain until sleep is back on. While it is pending, new holds are refused.
TEST_F(HoldService, KeepsRetryingAFailedRestorationWithItsOwnReason) {
    const QUuid id = QUuid::createUuid();
    service->hold(request(id), alice);
    sleep.failSetting = true;
    power.reading = {PowerReading::Battery::charge(5), false, false};
    clock.advance(15'000);
    EXPECT_TRUE(service->restorePending());
    auto status = statusOf(service->status(alice));
    EXPECT_FALSE(status.active);
    EXPECT_EQ(status.holdId, id);
    EXPECT_EQ(status.lastEnd->reason, AwakeEndReason::batteryFloor);

    EXPECT_EQ(service->hold(request(QUuid::createUuid()), alice).message,
              "Sleep restoration is still pending. Try again after sleep is restored.");
    // A release during this time tries the switch again, and its own reason must not replace the
    // first one: the ending stays batteryFloor in the status and in the journal.
    const auto reply = service->release(AwakeJSON::uuidText(id), alice);
    EXPECT_EQ(reply.message, "Sleep could not be turned back on yet. Tolm will keep trying.");
    EXPECT_EQ(statusOf(reply).lastEnd->reason, AwakeEndReason::batteryFloor);
    EXPECT_EQ(journal.read()->restoreReason, AwakeEndReason::batteryFloor);

    // Retries come with the 15 s checks. The first one here still fails; the next succeeds,
    // because the fake is repaired in between.
    clock.advance(15'000);
    EXPECT_TRUE(service->restorePending());
    sleep.failSetting = false;
    clock.advance(15'000);
    EXPECT_FALSE(service->restorePending());
    EXPECT_FALSE(service->currentHold());
    EXPECT_EQ(service->lastEnd()->reason, AwakeEndReason::batteryFloor);
    EXPECT_FALSE(sleep.disabled);
    EXPECT_FALSE(journal.exists());
}

TEST_F(HoldService, AsksTheSystemToSleepWhenSleepReturnsWithTheLidClosed) {
    lid.closed = true;
    service->hold(request(QUuid::createUuid()), alice);
    power.reading.thermalCritical = true;
    // A failed request to sleep does not hold up the ending: sleep has been restored, so nothing
    // stays pending and the request is not repeated.
    sleep.failSleepNow = true;
    clock.advance(15'000);
    EXPECT_EQ(sleep.sleepNowCalls, 1);
    EXPECT_EQ(service->lastEnd()->reason, AwakeEndReason::criticalHeat);
    EXPECT_FALSE(service->restorePending());

    // With no lid state to read, the service must not assume a closed lid, so the count stays at 1
    // after this second ending.
    lid.closed = std::nullopt;
    power.reading.thermalCritical = false;
    service->hold(request(QUuid::createUuid()), alice);
    service->release(AwakeJSON::uuidText(service->currentHold()->holdId), alice);
    EXPECT_EQ(sleep.sleepNowCalls, 1);
}

struct RecoveryRow {
    const char* name;
    std::function<AwakeHold(const AwakeHold&)> journalled; // applied to a fresh hold of boot-1
    std::optional<AwakeEndReason> end;                     // absent: resumed
    friend void PrintTo(const RecoveryRow& row, std::ostream* out) { *out << row.name; }
};

class HoldServiceRecovery : public HoldService, public ::testing::WithParamInterface<RecoveryRow> {};

// Sleep starts off, as a helper that stopped in the middle of a hold would leave it. The record
// has to be in the journal before recover(), which either takes the hold up again or finishes it
// and turns sleep back on.
TEST_P(HoldServiceRecovery, ResumesOrEndsTheJournalledHold) {
    sleep.disabled = true;
    lid.closed = true;
    journal.write(GetParam().journalled(holdRecord(QStringLiteral("boot-1"), now() + 200)));
    service->recover();
    if (GetParam().end) {
        EXPECT_FALSE(service->currentHold());
        EXPECT_EQ(service->lastEnd()->reason, *GetParam().end);
        EXPECT_FALSE(sleep.disabled);
        EXPECT_FALSE(journal.exists());
        // The system deals with a lid closed at boot itself.
        EXPECT_EQ(sleep.sleepNowCalls, 0);
    } else {
        EXPECT_TRUE(service->currentHold());
        EXPECT_TRUE(sleep.disabled);
        // A single timer shows that resuming starts the periodic check once.
        EXPECT_EQ(clock.pendingTimers(), 1);
        // The lease ends 200 s from now, but endings come with the 15 s checks: the one at 195 s
        // is too early, and the one at 210 s ends the hold.
        clock.advance(210'000);
        ASSERT_TRUE(service->lastEnd());
        EXPECT_EQ(service->lastEnd()->reason, AwakeEndReason::leaseExpired);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HoldServiceRecovery,
                         ::testing::Values(RecoveryRow{"sameBootResumed",
                                                       [](const AwakeHold& hold) { return hold; },
                                                       std::nullopt},
                                           RecoveryRow{"otherBoot",
                                                       [](AwakeHold hold) {
                                                           // The service runs as boot-1, so this hold is not
                                                           // resumed although its lease has 200 s left.
                                                           hold.bootSession = QStringLiteral("boot-0");
                                                           return hold;
                                                       },
                                                       AwakeEndReason::restartRecovery},
                                           RecoveryRow{"endingUnderWay",
                                                       [](AwakeHold hold) {
                                                           // A reason in the record means that an ending had
                                                           // already begun. Recovery finishes it under that
                                                           // reason, even though boot session and lease would
                                                           // allow the hold to resume.
                                                           hold.restoreReason = AwakeEndReason::criticalHeat;
                                                           return hold;
                                                       },
                                                       AwakeEndReason::criticalHeat},
                                           RecoveryRow{"leaseOver",
                                                       [](AwakeHold hold) {
                                                           // The record started 60 s ago, so this lease ran out
                                                           // while no helper was running.
                                                           hold.leaseExpiresAt = hold.startedAt;
                                                           return hold;
                                                       },
                                                       AwakeEndReason::leaseExpired}),
                         [](const auto& info) { return std::string(info.param.name); });

// A lease can be at most 900 s long, so one that ends 3600 s ahead cannot be right by the present
// clock. It is cut to now + 900 in memory and in the journal; otherwise sleep could stay off for
// an hour without a renewal.
TEST_F(HoldService, BoundsAJournalledLeaseFromAClockSetBack) {
    journal.write(holdRecord(QStringLiteral("boot-1"), now() + 3600));
    service->recover();
    EXPECT_EQ(service->currentHold()->leaseExpiresAt, now() + 900);
    EXPECT_EQ(journal.read()->leaseExpiresAt, now() + 900);
}

TEST_F(HoldService, TurnsSleepBackOnAfterAnUnreadableJournal) {
    sleep.disabled = true;
    lid.closed = true;
    QDir().mkpath(journal.directory());
    // A record cut off in the middle: it shows that a hold existed, but neither its owner nor its
    // lease can be read.
    folder.write(QStringLiteral("state/awake-hold.json"), "{\"holdId\":");

    // As long as sleep cannot be turned on, the unreadable file has to stay, since it is the only
    // sign for the next start that sleep needs restoring. No ending is recorded yet.
    sleep.failSetting = true;
    service->recover();
    EXPECT_TRUE(journal.exists());
    EXPECT_EQ(service->lastEnd(), std::nullopt);

    sleep.failSetting = false;
    // A second service over the same journal stands for the next start; it finds the file again
    // and completes the work.
    service = makeService(QStringLiteral("boot-1"));
    service->recover();
    EXPECT_FALSE(sleep.disabled);
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(service->lastEnd()->reason, AwakeEndReason::failed);
    // At start-up the system deals with a closed lid itself.
    EXPECT_EQ(sleep.sleepNowCalls, 0);
}

// The exit comes at 120 s and not at 90 s, with status 0 and just once.
TEST_F(HoldService, ExitsWhenIdleForTwoMinutes) {
    service->startIdleWatch();
    clock.advance(90'000);
    EXPECT_TRUE(exits.isEmpty());
    clock.advance(30'000);
    EXPECT_EQ(exits, QList<int>{0});
}

// A connection and a hold each keep the service alive, and the idle time counts from the end of
// the last of them. The hold is released at 900 s, so the service is still there at 1019 s and
// gone by 1049 s. Counting from the closed connection at 600 s would have ended it long before.
TEST_F(HoldService, StaysWhileAClientIsConnectedOrAHoldRuns) {
    service->startIdleWatch();
    service->connectionOpened();
    clock.advance(600'000);
    EXPECT_TRUE(exits.isEmpty());
    service->connectionClosed(); // at 600 s
    const QUuid id = QUuid::createUuid();
    service->hold(request(id, 900), alice);
    clock.advance(300'000);
    EXPECT_TRUE(exits.isEmpty());
    service->release(AwakeJSON::uuidText(id), alice); // at 900 s
    clock.advance(119'000);
    EXPECT_TRUE(exits.isEmpty());
    clock.advance(30'000);
    EXPECT_EQ(exits, QList<int>{0});
}

// Shutdown ends the hold as released and turns sleep back on, but makes no request to sleep even
// though the lid is closed. It also stops the timers, and later requests are refused.
TEST_F(HoldService, ShutdownRestoresSleepAndRefusesNewHolds) {
    service->hold(request(QUuid::createUuid()), alice);
    lid.closed = true;
    EXPECT_TRUE(service->shutdown());
    EXPECT_EQ(sleep.sleepNowCalls, 0);
    EXPECT_EQ(service->lastEnd()->reason, AwakeEndReason::released);
    EXPECT_FALSE(sleep.disabled);
    EXPECT_EQ(service->hold(request(QUuid::createUuid()), alice).message, "The helper is stopping.");
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// The false result tells the caller that sleep is still off. No timer is left to retry, so the
// journal keeps the reason and a later recover() can finish the ending.
TEST_F(HoldService, ShutdownReportsAPendingRestoration) {
    service->hold(request(QUuid::createUuid()), alice);
    sleep.failSetting = true;
    EXPECT_FALSE(service->shutdown());
    EXPECT_TRUE(journal.exists());
    EXPECT_EQ(journal.read()->restoreReason, AwakeEndReason::released);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// How a running hold ends with the lid closed, under the system's lid action for the present state.
enum class Ending { release, lease, heat, renewalBelowTheFloor };

struct SleepAfterEndRow {
    const char* name;
    Ending ending;
    // Absent means that there is no lid state to go by.
    std::optional<bool> lidClosed;
    // Absent means that the policy could not be found out, which must not count as suspend.
    std::optional<QString> lidAction;
    bool onExternalPower;
    bool asksForSleep;
    friend void PrintTo(const SleepAfterEndRow& row, std::ostream* out) { *out << row.name; }
};

class HoldServiceSleepAfterEnd : public HoldService,
                                 public ::testing::WithParamInterface<SleepAfterEndRow> {};

// The hold starts with a charge of 50 and a lease of 60 s. Lid and policy are set only after that,
// since the service should judge by their state at the end of the hold.
TEST_P(HoldServiceSleepAfterEnd, AsksForSleepOnlyWhereTheSystemWouldSuspend) {
    const SleepAfterEndRow& row = GetParam();
    power.reading = {PowerReading::Battery::charge(50), row.onExternalPower, false};
    const QUuid id = QUuid::createUuid();
    service->hold(request(id, 60), alice);
    lid.closed = row.lidClosed;
    lidPolicy.action = row.lidAction;
    switch (row.ending) {
    case Ending::release:
        service->release(AwakeJSON::uuidText(id), alice);
        break;
    case Ending::lease:
        // The 60 s lease ends with the fourth 15 s check.
        clock.advance(60'000);
        break;
    case Ending::heat:
        power.reading.thermalCritical = true;
        clock.advance(15'000);
        break;
    case Ending::renewalBelowTheFloor:
        // The renewal raises the floor to 60, above the charge of 50, so the call itself ends the
        // hold.
        service->hold(request(id, 60, 60), alice);
        break;
    }
    ASSERT_FALSE(service->currentHold());
    EXPECT_FALSE(sleep.disabled);
    EXPECT_EQ(sleep.sleepNowCalls, row.asksForSleep ? 1 : 0);
    // An absent lid state does not equal true and takes the other branch. With a closed lid the
    // policy is asked exactly once, for the present power source; without one it is not asked at
    // all.
    if (row.lidClosed == true) {
        EXPECT_EQ(lidPolicy.asked, QList<bool>{row.onExternalPower});
    } else {
        EXPECT_TRUE(lidPolicy.asked.isEmpty());
    }
}

const std::optional<QString> suspend = LidSwitchPolicy::suspend;
const std::optional<QString> ignore = QStringLiteral("ignore");

// The request to sleep needs a closed lid and the suspend action together, whichever way the hold
// ends. The first two rows differ only in the action, and the rows for an open or absent lid keep
// suspend to show that the action alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Table, HoldServiceSleepAfterEnd,
    ::testing::Values(
        SleepAfterEndRow{"releaseSuspend", Ending::release, true, suspend, false, true},
        SleepAfterEndRow{"releaseIgnore", Ending::release, true, ignore, false, false},
        SleepAfterEndRow{"releaseLock", Ending::release, true, QStringLiteral("lock"), true, false},
        SleepAfterEndRow{"releasePolicyUnknown", Ending::release, true, std::nullopt, false, false},
        SleepAfterEndRow{"releaseLidOpen", Ending::release, false, suspend, false, false},
        SleepAfterEndRow{"releaseNoLid", Ending::release, std::nullopt, suspend, false, false},
        SleepAfterEndRow{"leaseSuspendOnPower", Ending::lease, true, suspend, true, true},
        SleepAfterEndRow{"leaseIgnore", Ending::lease, true, ignore, true, false},
        SleepAfterEndRow{"heatSuspend", Ending::heat, true, suspend, true, true},
        SleepAfterEndRow{"renewalBelowTheFloorSuspend", Ending::renewalBelowTheFloor, true, suspend, false,
                         true},
        SleepAfterEndRow{"renewalBelowTheFloorIgnore", Ending::renewalBelowTheFloor, true, ignore, false,
                         false}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the charge stays at 50 and the floor moves from 20 to 60, so the service has to test
// against the floor of the new request. The clock never advances, which shows that the ending does
// not wait for a check.
TEST_F(HoldService, ARenewalThatRaisesTheFloorAboveTheChargeEndsTheHoldAtOnce) {
    power.reading = {PowerReading::Battery::charge(50), false, false};
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(service->hold(request(id, 300, 20), alice).message, std::nullopt);
    const auto reply = service->hold(request(id, 300, 60), alice);
    EXPECT_EQ(reply.message, "Lid-closed mode ended: The battery reached your low-battery limit.");
    EXPECT_FALSE(service->currentHold());
    EXPECT_EQ(service->lastEnd()->reason, AwakeEndReason::batteryFloor);
    EXPECT_FALSE(sleep.disabled);
    EXPECT_FALSE(journal.exists());
}

// The write reports failure although the file already exists. The service has to delete it, or the
// next start would resume a hold whose caller was told it had failed. Sleep is untouched because
// the switch comes after the journal.
TEST_F(HoldService, AFirstJournalWriteThatFailsAfterTheFileIsInPlaceLeavesNoJournal) {
    journal.failAfterPlacing = true;
    const auto reply = service->hold(request(QUuid::createUuid()), alice);
    EXPECT_EQ(reply.message, "The hold journal could not be saved.");
    EXPECT_FALSE(service->currentHold());
    EXPECT_FALSE(journal.exists());
    EXPECT_TRUE(sleep.sets.isEmpty());
}

// Sleep is on when the hold is resumed, for example because another program changed it meanwhile.
// The service switches it off within recover(), without waiting for the first check.
TEST_F(HoldService, AResumedHoldSetsSleepOffAgainAtOnce) {
    journal.write(holdRecord(QStringLiteral("boot-1"), now() + 200));
    sleep.disabled = false;
    service->recover();
    EXPECT_TRUE(service->currentHold());
    EXPECT_TRUE(sleep.disabled);
    EXPECT_EQ(sleep.sets, QList<bool>{true});
}

// The other boot session makes recover() end the hold, and the failing switch leaves that ending
// pending with its reason in the journal. Retries fail at 15 s and 30 s and succeed at 45 s, after
// which no timer remains.
TEST_F(HoldService, AFailedRestorationAfterARecoveredHoldEndsIsRetriedUntilItSucceeds) {
    lid.closed = true;
    sleep.disabled = true;
    sleep.failSetting = true;
    journal.write(holdRecord(QStringLiteral("boot-0"), now() + 200));
    service->recover();
    EXPECT_TRUE(service->restorePending());
    EXPECT_EQ(journal.read()->restoreReason, AwakeEndReason::restartRecovery);
    clock.advance(15'000);
    clock.advance(15'000);
    EXPECT_TRUE(service->restorePending());
    EXPECT_TRUE(sleep.disabled);
    sleep.failSetting = false;
    clock.advance(15'000);
    EXPECT_FALSE(service->restorePending());
    EXPECT_FALSE(service->currentHold());
    EXPECT_FALSE(sleep.disabled);
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(service->lastEnd()->reason, AwakeEndReason::restartRecovery);
    EXPECT_EQ(clock.pendingTimers(), 0);
    // An ending that began at start-up asks for no sleep when it finally succeeds.
    EXPECT_EQ(sleep.sleepNowCalls, 0);
}

// refusal() is not told who is asking, so it cannot tell the owner from anyone else and leaves the
// id out for everyone.
TEST_F(HoldService, ARefusalHidesTheHoldId) {
    service->hold(request(QUuid::createUuid()), alice);
    const auto reply = service->refusal(QStringLiteral("No."));
    EXPECT_EQ(reply.message, "No.");
    EXPECT_TRUE(statusOf(reply).active);
    EXPECT_EQ(statusOf(reply).holdId, std::nullopt);
}

TEST_F(HoldService, DescribesItself) {
    // Compared as exact text, so the order of the keys and the lack of spaces count as well as the
    // values.
    EXPECT_EQ(service->helperInfo(), R"({"helperVersion":"1.0.0","protocolVersion":1})");
}

} // namespace
