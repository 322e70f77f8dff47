#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/Awake/FakeDisplayControl.h"
#include "TolmMac/Awake/FakeHelperRegistry.h"
#include "TolmMac/Awake/FakeLidSource.h"
#include "TolmMac/Awake/FakePowerSource.h"
#include "TolmMac/Awake/FakeSleepInhibitor.h"
#include "TolmMac/Awake/HelperConnection.h"
#include "TolmMac/Awake/MemorySettingsStore.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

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
        tool = folder.filePath("tool/sleep-tool");
        QDir().mkpath(folder.filePath("tool"));
        ASSERT_TRUE(QFile::copy(TOLM_FAKE_SLEEP_TOOL, tool));
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        folder.write("tool/state", "0\n");
        folder.write("power/AC/type", "Mains\n");
        folder.write("power/AC/online", "1\n");
        folder.write("lid/LID0/state", "state:      open\n");
        folder.write("boot_id", "e2e-boot\n");
        QDir().mkpath(folder.filePath("thermal"));
        QDir().mkpath(folder.filePath("state"));
        QFile::setPermissions(folder.filePath("state"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        socket = folder.filePath("awake.sock");

        daemon.setProgram(TOLM_HELPER_DAEMON);
        daemon.setArguments({"--socket",           socket,
                             "--state-dir",        folder.filePath("state"),
                             "--sleep-tool",       tool,
                             "--allow-client",     QCoreApplication::applicationFilePath(),
                             "--allow-uid",        QString::number(::geteuid()),
                             "--lid-action",       "ignore",
                             "--power-supply-dir", folder.filePath("power"),
                             "--thermal-dir",      folder.filePath("thermal"),
                             "--lid-dir",          folder.filePath("lid"),
                             "--boot-id-file",     folder.filePath("boot_id")});
        daemon.start();
        ASSERT_TRUE(daemon.waitForStarted(10'000));
        ASSERT_TRUE(waitUntil([&] {
            daemonLog += daemon.readAllStandardError();
            return daemonLog.contains(" ready");
        })) << daemonLog.toStdString();

        HelperConnection::Options options;
        options.socketPath = socket;
        options.trustedUsers = {static_cast<qint64>(::geteuid())};
        connection = std::make_unique<HelperConnection>(registry, clock, options);
        controller = std::make_unique<AwakeController>(
            AwakeController::Platform{clock, clock, defaults, *connection, lid, power, display, inhibitor});
    }

    void TearDown() override {
        controller.reset();
        connection.reset();
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(20'000);
        }
    }

    QByteArray sleepSetting() const { return folder.read("tool/state").trimmed(); }

    tolm::testing::TemporaryFolder folder;
    QString tool;
    QString socket;
    QProcess daemon;
    QByteArray daemonLog;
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
