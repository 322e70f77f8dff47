/*
 * Runs one full on-and-off cycle from mouse clicks to the daemon's own sleep setting. Clicks pass
 * from the page through the controls adapter to the controller, then over a socket to a daemon
 * process, and the result is read back from that daemon as well as from the labels. The daemon has
 * to start first, because the connection options take its socket path, and the controller needs a
 * helper status before the page is built.
 */
#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Awake/HelperConnection.h"
#include "TolmMac/UI/Awake/AwakePage.h"
#include "TolmMac/UI/Awake/ControllerAwakeControls.h"
#include "TolmMac/UI/Awake/MenuPicker.h"
#include "TolmMac/UI/Awake/SafetySheet.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "testsupport/Awake/FakeDisplayControl.h"
#include "testsupport/Awake/FakeHelperRegistry.h"
#include "testsupport/Awake/FakeLidSource.h"
#include "testsupport/Awake/FakePowerSource.h"
#include "testsupport/Awake/FakeSleepInhibitor.h"
#include "testsupport/Awake/MemorySettingsStore.h"
#include "testsupport/HelperDaemonProcess.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"
#include "testsupport/UI/RequireChild.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

using tolm::testing::requireChild;

using namespace tolm;
using tolm::testing::waitUntil;

namespace {

// The page over the real controller and connection against the real daemon binary in fake system folders.
TEST(AwakePageEndToEnd, SwitchingOnHoldsSleepOffAndSwitchingOffRestoresIt) {
    tolm::testing::HelperDaemonProcess daemon(TOLM_HELPER_DAEMON, TOLM_FAKE_SLEEP_TOOL);
    ASSERT_TRUE(daemon.start()) << daemon.log().toStdString();
    tolm::testing::ManualClock clock{QDateTime::currentMSecsSinceEpoch()};
    MemorySettingsStore defaults;
    FakeHelperRegistry registry;
    FakeLidSource lid;
    FakePowerSource power;
    FakeDisplayControl display;
    FakeSleepInhibitor inhibitor;
    HelperConnection::Options options;
    options.socketPath = daemon.socketPath();
    // The one user id listed is the effective user of this test process, which is also the process
    // that starts the daemon.
    options.trustedUsers = {static_cast<qint64>(::geteuid())};
    HelperConnection connection(registry, clock, options);
    // Locals are destroyed in reverse order, so the controller goes before the connection and
    // fakes passed to it, and the page goes before its controls.
    AwakeController controller(
        AwakeController::Platform{clock, clock, defaults, connection, lid, power, display, inhibitor});
    ControllerAwakeControls controls(controller, [] { return false; });
    controller.start();
    ASSERT_TRUE(waitUntil([&] { return controller.helperStatus().has_value(); }));

    AwakePage page(controls, clock);
    page.resize(900, 1200);
    page.show();
    auto* title = page.findChild<QLabel*>("awake.status.title");
    EXPECT_EQ(title->text(), "Lid-closed mode is off");

    // Index 2 is "until turned off", so no duration or end time plays a part in this cycle.
    Q_EMIT requireChild<MenuPicker>(&page, "awake.mode")->activated(2);
    QTest::mouseClick(page.findChild<QAbstractButton*>("awake.turnOn"), Qt::LeftButton);
    // The settings store starts empty, so no acknowledgement is on record and the first start
    // stops at the sheet.
    ASSERT_TRUE(page.showingSafety());
    page.safetySheet()->understoodBox()->click();
    QTest::mouseClick(page.safetySheet()->confirmButton(), Qt::LeftButton);

    // The hold is set up asynchronously. Waiting for the work to finish as well as for the hold
    // keeps the checks below from reading a half-done change.
    ASSERT_TRUE(waitUntil([&] { return controller.holding() && !controller.working(); }))
        << controller.lastError().value_or("").toStdString();
    EXPECT_EQ(daemon.sleepSetting(), "1");
    EXPECT_EQ(title->text(), "On · Your Mac stays awake");
    EXPECT_EQ(requireChild<QLabel>(&page, "awake.status.subtitle")->text(), "You can close the lid now.");
    EXPECT_TRUE(controller.settings().acknowledgedSafety);

    QTest::mouseClick(page.findChild<QAbstractButton*>("awake.turnOff"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !controller.holding() && !controller.working(); }));
    EXPECT_EQ(daemon.sleepSetting(), "0");
    EXPECT_EQ(title->text(), "Lid-closed mode is off");
    EXPECT_FALSE(requireChild<QLabel>(&page, "awake.error")->isVisibleTo(&page));
}

} // namespace
