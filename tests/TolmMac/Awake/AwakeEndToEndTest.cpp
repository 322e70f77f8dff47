/*
 * Runs one hold from start to finish and checks each stage from both sides: what the controller
 * reports, and the sleep setting that the daemon process leaves behind. Timers on the controller's
 * side follow a clock that the test moves by hand, while answers from the daemon arrive in real
 * time and have to be awaited. The stages build on one another: a first status, then the hold, its
 * renewal and its release.
 */
#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Awake/HelperConnection.h"
#include "testsupport/Awake/FakeDisplayControl.h"
#include "testsupport/Awake/FakeHelperRegistry.h"
#include "testsupport/Awake/FakeLidSource.h"
#include "testsupport/Awake/FakePowerSource.h"
#include "testsupport/Awake/FakeSleepInhibitor.h"
#include "testsupport/Awake/MemorySettingsStore.h"
#include "testsupport/HelperDaemonProcess.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace tolm;
using tolm::testing::waitUntil;

namespace {

// The real controller and connection (in virtual time) against the real daemon binary (in real time)
// with a fake sleep tool, a fake power tree and a fake lid.
class AwakeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(daemon.start()) << daemon.log().toStdString();
        HelperConnection::Options options;
        options.socketPath = daemon.socketPath();
        // The daemon is a child of this test process, so the peer on its socket has the test's own
        // effective user id.
        options.trustedUsers = {static_cast<qint64>(::geteuid())};
        connection = std::make_unique<HelperConnection>(registry, clock, options);
        controller = std::make_unique<AwakeController>(
            AwakeController::Platform{clock, clock, defaults, *connection, lid, power, display, inhibitor});
    }

    // The controller was given a reference to the connection, so it has to go first. Both pointers
    // are still null if the daemon failed to start, and resetting them then does nothing.
    void TearDown() override {
        controller.reset();
        connection.reset();
    }

    QByteArray sleepSetting() const { return daemon.sleepSetting(); }

    tolm::testing::HelperDaemonProcess daemon{TOLM_HELPER_DAEMON, TOLM_FAKE_SLEEP_TOOL};
    // The daemon lives in real time, so virtual time starts at the present rather than at zero.
    tolm::testing::ManualClock clock{QDateTime::currentMSecsSinceEpoch()};
    MemorySettingsStore defaults;
    FakeHelperRegistry registry;
    FakeLidSource lid;
    FakePowerSource power;
    FakeDisplayControl display;
    FakeSleepInhibitor inhibitor;
    std::unique_ptr<HelperConnection> connection;
    std::unique_ptr<AwakeController> controller;
};

TEST_F(AwakeEndToEnd, TurningTheModeOnDisablesSleepRenewalsFollowAndTurningItOffRestoresIt) {
    controller->start();
    // Later lines dereference helperStatus() without checking it, so a first status must have
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return controller->helperStatus().has_value(); }));
    EXPECT_FALSE(controller->holding());

    controller->turnOn(AwakeMode::untilTurnedOff);
    ASSERT_TRUE(waitUntil([&] { return controller->holding() && !controller->working(); }));
    EXPECT_EQ(sleepSetting(), "1");
    ASSERT_TRUE(controller->helperStatus()->active);
    EXPECT_EQ(controller->helperStatus()->holdId, controller->holdId());
    const double firstLease = controller->helperStatus()->leaseExpiresAt.value_or(0);

    // The next renewal goes out on the first pass 60 s after the last one, under the same id.
    clock.advance(60'000);
    // A lease later than the first one shows that the renewal was answered; holding() alone was
    // already true before the clock moved.
    ASSERT_TRUE(waitUntil([&] {
        return !controller->working() && controller->helperStatus()->leaseExpiresAt.value_or(0) > firstLease;
    }));
    EXPECT_TRUE(controller->holding());
    EXPECT_EQ(controller->helperStatus()->holdId, controller->holdId());
    EXPECT_EQ(controller->lastError(), std::nullopt);

    controller->turnOff();
    ASSERT_TRUE(waitUntil([&] { return !controller->holding() && !controller->working(); }));
    EXPECT_EQ(sleepSetting(), "0");
    EXPECT_FALSE(controller->helperStatus()->active);
    ASSERT_TRUE(controller->helperStatus()->lastEnd.has_value());
    EXPECT_EQ(controller->helperStatus()->lastEnd->reason, AwakeEndReason::released);
    EXPECT_EQ(controller->lastError(), std::nullopt);
}

} // namespace
