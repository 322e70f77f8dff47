/*
 * Exercises the lid and power monitors over fake sources, then the Linux sources that read /proc-
 * and /sys-style trees, and last the X display control. In the monitor tests a fake source only
 * stores new values; the monitor learns of them when a message arrives or when start, refresh or
 * setWatched makes it read. The Linux tests write small files into a temporary folder and let
 * timers on the manual clock find the differences. Debounced and polled changes therefore show
 * only after clock.advance has crossed the interval.
 */
#include "TolmAwakeHelperKit/ProcLidState.h"
#include "TolmMac/Awake/LidMonitor.h"
#include "TolmMac/Awake/PowerMonitor.h"
#include "TolmMac/Awake/ProcLidSource.h"
#include "TolmMac/Awake/SysfsPowerMonitorSource.h"
#include "TolmMac/Awake/XDisplayControl.h"
#include "testsupport/Awake/FakeLidSource.h"
#include "testsupport/Awake/FakePowerSource.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tolm;
using tolm::testing::ManualClock;

namespace {

// The clock and the lid are declared before the monitor because it is built from references to
// both, and they must also outlive it.
class LidMonitorTest : public ::testing::Test {
protected:
    LidMonitorTest() {
        // The lid gets its values and the signal its listener before any test calls start, so a
        // change announced by the very first read is recorded too.
        lid.setClosed(false);
        lid.setCausesSleep(true);
        QObject::connect(&monitor, &LidMonitor::closedChanged,
                         [this](bool closed) { changes.append(closed); });
    }

    ManualClock clock;
    FakeLidSource lid;
    LidMonitor monitor{lid, clock};
    QList<bool> changes;
};

// Each message restarts the wait. The ten steps of 500 cover 5000 ms, so a timer running from the
// first message would have fired inside the loop. The read comes 1500 ms after the last message:
// 500 from the loop's last step, then 999, then 1.
TEST_F(LidMonitorTest, BurstOfMessagesGivesOneReadAfterTheLast) {
    monitor.start();
    const int readsAfterStart = lid.reads;
    lid.setClosed(true);
    for (int message = 0; message < 10; ++message) {
        lid.sendMessage();
        clock.advance(500);
    }
    EXPECT_EQ(lid.reads, readsAfterStart);
    clock.advance(999);
    EXPECT_EQ(lid.reads, readsAfterStart);
    clock.advance(1);
    EXPECT_EQ(lid.reads, readsAfterStart + 2); // both properties, once
    EXPECT_EQ(changes, QList<bool>{true});
    EXPECT_TRUE(monitor.closed());
    // A long quiet time after the read brings no second announcement, since no timer repeats it.
    clock.advance(10'000);
    EXPECT_EQ(changes.size(), 1);
}

// One debounced read takes both properties, but closedChanged depends on the closed value alone.
// The new sleep setting is stored without a call to the recorder.
TEST_F(LidMonitorTest, CausesSleepChangeAloneCallsNothing) {
    monitor.start();
    lid.setCausesSleep(false);
    lid.sendMessage();
    clock.advance(LidMonitor::debounceMilliseconds);
    EXPECT_FALSE(monitor.lidCausesSleep());
    EXPECT_TRUE(changes.isEmpty());
}

// A read announces only a value that differs from the one the monitor holds. Starting with a
// closed lid gives true, the first refresh gives nothing, and the refresh after opening gives
// false. The sleep signal stays silent because the lid's value equals the one the monitor began
// with.
TEST_F(LidMonitorTest, StartAndRefreshAnnounceOnlyRealChanges) {
    QSignalSpy causesSleep(&monitor, &LidMonitor::lidCausesSleepChanged);
    lid.setClosed(true);
    monitor.start();
    EXPECT_TRUE(monitor.closed());
    monitor.refresh(); // nothing changed
    lid.setClosed(false);
    monitor.refresh();
    EXPECT_FALSE(monitor.closed());
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    // A second start on a monitor that already follows its source must not subscribe again, or
    // each message would be handled twice.
    monitor.start();
    EXPECT_EQ(lid.subscriptions, 1);
    EXPECT_EQ(causesSleep.count(), 0);
}

// When the source has no value, the monitor falls back to an open lid that causes sleep. If the
// source refuses the subscription, start still reads but leaves the monitor not started, and a
// later start tries again.
TEST_F(LidMonitorTest, MissingPropertiesReadAsOpenAndSleeping) {
    lid.clear();
    lid.offersMessages = false;
    // The lid is first read as closed, so the false expected after clearing comes from the
    // fallback replacing an older true, not from a value that never changed.
    lid.setClosed(true);
    monitor.start();
    lid.clear();
    monitor.refresh();
    EXPECT_FALSE(monitor.closed());
    EXPECT_TRUE(monitor.lidCausesSleep());
    EXPECT_FALSE(monitor.started());
    lid.offersMessages = true;
    monitor.start();
    EXPECT_TRUE(monitor.started());
}

// Watching controls the subscription, not the reading. Start on an unwatched monitor reads each of
// the two properties once and leaves the source without a subscriber.
TEST_F(LidMonitorTest, UnwatchedLidIsReadButNotFollowed) {
    monitor.setWatched(false);
    monitor.start();
    EXPECT_EQ(lid.reads, 2);
    EXPECT_EQ(lid.subscriptions, 0);
    EXPECT_FALSE(monitor.started());

    // No message is sent for this change, so the monitor can only learn of it through the read
    // that setWatched(true) makes itself.
    lid.setClosed(true);
    monitor.setWatched(true); // read afresh and followed
    EXPECT_TRUE(monitor.closed());
    EXPECT_TRUE(lid.subscribed());
    EXPECT_EQ(changes, QList<bool>{true});

    lid.setClosed(false);
    lid.sendMessage();
    monitor.setWatched(false); // the read the message asked for is dropped with the watch
    // Twice the debounce time would be enough for a surviving timer to fire. The monitor still
    // says closed, its last read value, although the lid is now open.
    clock.advance(LidMonitor::debounceMilliseconds * 2);
    EXPECT_EQ(lid.unsubscriptions, 1);
    EXPECT_FALSE(lid.subscribed());
    EXPECT_TRUE(monitor.closed());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// Building the monitor touches no source, so heat is nominal until start. Start reads once even
// while unwatched, and turning the watch on reads again before any notification has come.
TEST(PowerMonitor, ReadsNothingBeforeStartAndFollowsOnlyWhileWatched) {
    FakePowerSource source;
    source.thermal = ThermalState::fair;
    PowerMonitor monitor(source);
    EXPECT_EQ(source.readings + source.thermalReadings, 0);
    EXPECT_EQ(monitor.thermal(), ThermalState::nominal);

    monitor.setWatched(false);
    monitor.start();
    EXPECT_EQ(monitor.thermal(), ThermalState::fair);
    EXPECT_EQ(source.readings, 1);
    EXPECT_FALSE(source.subscribed());

    source.setBattery(BatteryCharge::charge(30));
    monitor.setWatched(true);
    EXPECT_TRUE(source.subscribed());
    EXPECT_EQ(monitor.batteryPercent(), 30);
    monitor.setWatched(false);
    EXPECT_FALSE(source.subscribed());
}

// A machine without a battery has to be on external power, so the monitor overrides a source that
// says otherwise. The first reading puts a battery and 40 percent in place, to show that both are
// cleared afterwards.
TEST(PowerMonitor, WithoutInternalBatteryRunsOnExternalPower) {
    FakePowerSource source;
    source.setBattery(BatteryCharge::charge(40));
    PowerMonitor monitor(source);
    monitor.refresh();
    ASSERT_TRUE(monitor.hasBattery());
    ASSERT_FALSE(monitor.onExternalPower());
    source.reading = PowerSupplyReading{BatteryCharge::absent(), false};
    monitor.refresh();
    EXPECT_FALSE(monitor.hasBattery());
    EXPECT_TRUE(monitor.onExternalPower());
    EXPECT_EQ(monitor.batteryPercent(), std::nullopt);
}

// An empty reading means that the supply could not be read, which is different from an absent
// battery: the last battery values stay. Heat is read separately and is still updated.
TEST(PowerMonitor, UnavailableReadingUpdatesOnlyHeat) {
    FakePowerSource source;
    source.setBattery(BatteryCharge::charge(40));
    PowerMonitor monitor(source);
    monitor.refresh();
    source.reading.reset();
    source.thermal = ThermalState::serious;
    monitor.refresh();
    EXPECT_EQ(monitor.batteryPercent(), 40);
    EXPECT_TRUE(monitor.hasBattery());
    EXPECT_EQ(monitor.thermal(), ThermalState::serious);
}

// The signal is sent once for a whole reading, however many of its values changed, and not at all
// when the new reading equals the old one.
TEST(PowerMonitor, AnnouncesEachReadingThatChangesOnce) {
    FakePowerSource source;
    source.thermal = ThermalState::fair;
    PowerMonitor monitor(source);
    QSignalSpy changes(&monitor, &PowerMonitor::readingChanged);
    source.setBattery(BatteryCharge::charge(40));
    monitor.start();
    EXPECT_EQ(changes.count(), 1); // the first reading, battery and heat together
    EXPECT_EQ(monitor.batteryPercent(), 40);

    source.notifyPower();
    source.notifyPower();
    EXPECT_EQ(changes.count(), 1); // nothing changed

    source.setBattery(BatteryCharge::charge(41));
    source.notifyPower();
    EXPECT_EQ(changes.count(), 2);

    // A heat notification reads only the heat. The charge set to 10 beside it goes unseen: the
    // count of supply readings stands still and the monitor keeps 41.
    const int readings = source.readings;
    source.thermal = ThermalState::critical;
    source.setBattery(BatteryCharge::charge(10));
    source.notifyThermal();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(monitor.thermal(), ThermalState::critical);
    EXPECT_EQ(source.readings, readings);
    EXPECT_EQ(monitor.batteryPercent(), 41);
}

// Linux readings from fake kernel trees.

void writeFile(const QString& path, const QByteArray& contents) {
    // The parent folders are created first, so a test can name a device folder that does not exist
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion here returns from this helper only; the calling test is marked as failed
    // but runs on. The file is flushed and closed when the helper returns, so the next read sees
    // the contents.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// Without a lid folder both properties are empty and a subscription is refused. Once a lid exists,
// causesSleep is true even though neither configuration file has been written, which is the
// default when no setting is found.
TEST(ProcLidSource, ReadsTheLidStateAndTheLoginManagerSetting) {
    tolm::testing::TemporaryFolder folder;
    ManualClock clock;
    const QString lids = folder.path() + "/lid";
    const QString logind = folder.path() + "/logind.conf";
    const QString dropIn = folder.path() + "/10-lid.conf";
    ProcLidSource source(clock, lids, {logind, dropIn});
    EXPECT_EQ(source.property(LidProperty::closed), std::nullopt);
    EXPECT_EQ(source.property(LidProperty::causesSleep), std::nullopt);
    int messages = 0;
    EXPECT_FALSE(source.subscribe([&] { ++messages; }));

    writeFile(lids + "/LID0/state", "state:      open\n");
    EXPECT_EQ(source.property(LidProperty::closed), false);
    EXPECT_EQ(source.property(LidProperty::causesSleep), true);
    EXPECT_TRUE(source.subscribe([&] { ++messages; }));

    // The files are read in the order given and the later one wins, so the drop-in's ignore
    // replaces suspend. The line starting with # does not count, and spaces around the equals sign
    // are allowed.
    writeFile(logind, "[Login]\n#HandleLidSwitch=ignore\nHandleLidSwitch=suspend\n");
    writeFile(dropIn, "[Login]\nHandleLidSwitch = ignore\n");
    EXPECT_EQ(source.property(LidProperty::causesSleep), false);

    // Polls that find the same state send nothing. One change gives one message, and later polls
    // compare with the new state, so the count stays at 1.
    clock.advance(ProcLidSource::pollMilliseconds * 3);
    EXPECT_EQ(messages, 0);
    writeFile(lids + "/LID0/state", "state:      closed\n");
    clock.advance(ProcLidSource::pollMilliseconds);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(source.property(LidProperty::closed), true);
    clock.advance(ProcLidSource::pollMilliseconds * 3);
    EXPECT_EQ(messages, 1);
}

// One closed lid among several is enough to report closed. The helper kit's ProcLidState is asked
// about the same tree, so that the two readers cannot drift apart unnoticed.
TEST(ProcLidSource, AnyClosedLidWinsAsInTheDaemon) {
    tolm::testing::TemporaryFolder folder;
    ManualClock clock;
    const QString lids = folder.path() + "/lid";
    ProcLidSource source(clock, lids, {});
    writeFile(lids + "/LID0/state", "state:      open\n");
    writeFile(lids + "/LID1/state", "state:      closed\n");
    EXPECT_EQ(source.property(LidProperty::closed), true);
    EXPECT_EQ(ProcLidState(lids).lidClosed(), true);
    // An unreadable lid is left out and does not count as closed. Only LID0 still gives a state,
    // and it is open.
    writeFile(lids + "/LID1/state", "garbled\n");
    EXPECT_EQ(source.property(LidProperty::closed), false);
    EXPECT_EQ(ProcLidState(lids).lidClosed(), false);
}

// An empty result means that no setting was found, which callers can tell from false, a setting
// that does not suspend. The key counts only in the Login section and only under its exact name,
// so the Docked variant does not match.
TEST(ProcLidSource, LidSwitchSettingTable) {
    tolm::testing::TemporaryFolder folder;
    const QString path = folder.path() + "/logind.conf";
    const QList<std::pair<QByteArray, std::optional<bool>>> rows{
        {"", std::nullopt},
        {"[Login]\nHandleLidSwitch=lock\n", false},
        {"[Login]\nHandleLidSwitch=hibernate\n", true},
        {"[Other]\nHandleLidSwitch=ignore\n", std::nullopt},
        {"[Login]\nHandleLidSwitchDocked=ignore\n", std::nullopt},
    };
    for (const auto& [contents, expected] : rows) {
        // Each row overwrites the same file, so nothing carries over from the row before. The
        // contents serve as the failure message because rows have no names.
        writeFile(path, contents);
        EXPECT_EQ(ProcLidSource::lidSwitchSuspends({path}), expected) << contents.toStdString();
    }
}

// The folder must be declared before the two paths made from it, and the source last, since it
// takes the clock and both paths. The supply folder exists but is empty at first; the thermal one
// appears only when a test writes into it.
class SysfsPowerTest : public ::testing::Test {
protected:
    SysfsPowerTest()
        : supplies(folder.path() + "/power_supply")
        , thermal(folder.path() + "/thermal") {
        QDir().mkpath(supplies);
    }

    tolm::testing::TemporaryFolder folder;
    QString supplies;
    QString thermal;
    ManualClock clock;
    SysfsPowerMonitorSource source{clock, supplies, thermal};
};

// The values are kept as text and written to the files unchanged, so that a row can hold words or
// fractions which are not valid readings.
struct PercentRow {
    const char* name;
    const char* current;            // energy_now; no file when null
    const char* maximum;            // energy_full
    std::optional<qint64> expected; // from a previous reading of 77
    // GoogleTest finds this by argument lookup and prints the row's name in place of its raw
    // bytes.
    friend void PrintTo(const PercentRow& row, std::ostream* out) { *out << row.name; }
};

class PowerPercent : public SysfsPowerTest, public ::testing::WithParamInterface<PercentRow> {};

// Valid values give current * 100 / maximum with halves rounded up: 1 of 200 is 0.5 and becomes 1.
// The result is not capped, so 105 of 100 stays 105. A zero maximum or a current value that is
// absent or not a whole number keeps the 77 read before, and the battery still counts as present.
TEST_P(PowerPercent, RoundsHalvesUpAndKeepsThePreviousOnBadValues) {
    const auto& row = GetParam();
    writeFile(supplies + "/BAT0/type", "Battery\n");
    writeFile(supplies + "/BAT0/energy_now", "77\n");
    writeFile(supplies + "/BAT0/energy_full", "100\n");
    PowerMonitor monitor(source);
    monitor.refresh();
    ASSERT_EQ(monitor.batteryPercent(), 77);
    // The old file has to go first, otherwise a row with a null current would still read the 77
    // written above.
    QFile::remove(supplies + "/BAT0/energy_now");
    if (row.current) {
        writeFile(supplies + "/BAT0/energy_now", row.current);
    }
    writeFile(supplies + "/BAT0/energy_full", row.maximum);
    monitor.refresh();
    EXPECT_EQ(monitor.batteryPercent(), row.expected);
    EXPECT_TRUE(monitor.hasBattery());
}

INSTANTIATE_TEST_SUITE_P(Table, PowerPercent,
                         ::testing::Values(PercentRow{"half", "49", "98", 50},
                                           PercentRow{"halfRoundsUp", "1", "200", 1},
                                           PercentRow{"empty", "0", "100", 0},
                                           PercentRow{"overFull", "105", "100", 105},
                                           PercentRow{"maximumZero", "10", "0", 77},
                                           PercentRow{"currentMissing", nullptr, "100", 77},
                                           PercentRow{"currentText", "fifty", "100", 77},
                                           PercentRow{"currentFraction", "50.5", "100", 77}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExternalRow {
    const char* name;
    const char* mainsOnline; // no mains supply when null
    const char* status;      // no status file when null
    bool expected;
    friend void PrintTo(const ExternalRow& row, std::ostream* out) { *out << row.name; }
};

class PowerExternal : public SysfsPowerTest, public ::testing::WithParamInterface<ExternalRow> {};

// Mains online is enough by itself, whatever the battery status says. With mains offline or
// absent, only the exact status Charging counts as external power; the lower-case spelling does
// not.
TEST_P(PowerExternal, ReadsMainsAndTheBatteryStatus) {
    const auto& row = GetParam();
    writeFile(supplies + "/BAT0/type", "Battery\n");
    writeFile(supplies + "/BAT0/capacity", "50\n");
    if (row.mainsOnline) {
        writeFile(supplies + "/AC/type", "Mains\n");
        writeFile(supplies + "/AC/online", row.mainsOnline);
    }
    if (row.status) {
        writeFile(supplies + "/BAT0/status", row.status);
    }
    PowerMonitor monitor(source);
    monitor.refresh();
    EXPECT_EQ(monitor.onExternalPower(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PowerExternal,
                         ::testing::Values(ExternalRow{"mainsWinsOverNotCharging", "1", "Not charging", true},
                                           ExternalRow{"chargingOnBattery", "0", "Charging", true},
                                           ExternalRow{"chargingSpelledOtherwise", "0", "charging", false},
                                           ExternalRow{"neitherMainsNorStatus", nullptr, nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The supply with scope Device belongs to a peripheral and is ignored, so the result is 49000 of
// 98000, or 50, and not that supply's 5.
TEST_F(SysfsPowerTest, BatteryOnMainsWithEnergyReadings) {
    writeFile(supplies + "/AC/type", "Mains\n");
    writeFile(supplies + "/AC/online", "1\n");
    writeFile(supplies + "/hidpp_battery_0/type", "Battery\n");
    writeFile(supplies + "/hidpp_battery_0/scope", "Device\n");
    writeFile(supplies + "/hidpp_battery_0/capacity", "5\n");
    writeFile(supplies + "/BAT0/type", "Battery\n");
    writeFile(supplies + "/BAT0/status", "Not charging\n");
    writeFile(supplies + "/BAT0/energy_now", "49000\n");
    writeFile(supplies + "/BAT0/energy_full", "98000\n");
    PowerMonitor monitor(source);
    monitor.refresh();
    EXPECT_TRUE(monitor.hasBattery());
    EXPECT_TRUE(monitor.onExternalPower());
    EXPECT_EQ(monitor.batteryPercent(), 50);

    // Mains goes off in the same reading in which the full energy becomes unusable. The power side
    // is updated while the percentage keeps its last good value.
    writeFile(supplies + "/AC/online", "0\n");
    writeFile(supplies + "/BAT0/energy_full", "0\n");
    monitor.refresh();
    EXPECT_FALSE(monitor.onExternalPower());
    EXPECT_EQ(monitor.batteryPercent(), 50);
}

// An empty supply folder means no battery, and so external power. The battery that appears later
// is found by its type under another folder name, and its capacity file is used because it has no
// energy files.
TEST_F(SysfsPowerTest, CapacityOnlyAndChargingAndNoBattery) {
    PowerMonitor monitor(source);
    monitor.refresh();
    EXPECT_FALSE(monitor.hasBattery());
    EXPECT_TRUE(monitor.onExternalPower());
    writeFile(supplies + "/BAT1/type", "Battery\n");
    writeFile(supplies + "/BAT1/status", "Charging\n");
    writeFile(supplies + "/BAT1/capacity", "64\n");
    monitor.refresh();
    EXPECT_TRUE(monitor.onExternalPower());
    EXPECT_EQ(monitor.batteryPercent(), 64);
}

// Temperatures are in thousandths of a degree Celsius. 70000 is below both trip points and
// nominal, 85000 has passed the passive point at 80000 and is serious, and 100000 equals the
// critical point, so reaching a point is enough.
TEST_F(SysfsPowerTest, ThermalZonesAgainstTheirTripPoints) {
    writeFile(thermal + "/thermal_zone0/temp", "70000\n");
    writeFile(thermal + "/thermal_zone0/trip_point_0_type", "passive\n");
    writeFile(thermal + "/thermal_zone0/trip_point_0_temp", "80000\n");
    writeFile(thermal + "/thermal_zone0/trip_point_1_type", "critical\n");
    writeFile(thermal + "/thermal_zone0/trip_point_1_temp", "100000\n");
    EXPECT_EQ(source.thermalState(), ThermalState::nominal);
    writeFile(thermal + "/thermal_zone0/temp", "85000\n");
    EXPECT_EQ(source.thermalState(), ThermalState::serious);
    writeFile(thermal + "/thermal_zone0/temp", "100000\n");
    EXPECT_EQ(source.thermalState(), ThermalState::critical);
}

// The state at the time of subscribing is the baseline, so the first polls report nothing. A
// change in the power tree calls only the power callback, although both are subscribed.
TEST_F(SysfsPowerTest, PollNotifiesOnlyWhenAReadingChanged) {
    writeFile(supplies + "/BAT0/type", "Battery\n");
    writeFile(supplies + "/BAT0/capacity", "64\n");
    int power = 0;
    int heat = 0;
    ASSERT_TRUE(source.subscribePower([&] { ++power; }));
    source.subscribeThermal([&] { ++heat; });
    clock.advance(SysfsPowerMonitorSource::pollMilliseconds * 4);
    EXPECT_EQ(power, 0);
    writeFile(supplies + "/BAT0/capacity", "63\n");
    clock.advance(SysfsPowerMonitorSource::pollMilliseconds);
    EXPECT_EQ(power, 1);
    EXPECT_EQ(heat, 0);
}

TEST_F(SysfsPowerTest, PollsOnlyWhatIsSubscribedAndStopsWhenUnsubscribed) {
    writeFile(supplies + "/BAT0/type", "Battery\n");
    writeFile(supplies + "/BAT0/capacity", "64\n");
    int heat = 0;
    source.subscribeThermal([&] { ++heat; });
    // The power tree is not read for a thermal subscription.
    QDir(supplies).removeRecursively();
    // No zone existed at the time of subscribing, so the baseline was nominal. A zone at 85000
    // with a passive point at 80000 changes the state and gives one call.
    writeFile(thermal + "/thermal_zone0/temp", "85000\n");
    writeFile(thermal + "/thermal_zone0/trip_point_0_type", "passive\n");
    writeFile(thermal + "/thermal_zone0/trip_point_0_temp", "80000\n");
    clock.advance(SysfsPowerMonitorSource::pollMilliseconds);
    EXPECT_EQ(heat, 1);

    // Unsubscribing must cancel the timer and not just drop the callback. The cooling that follows
    // would otherwise be reported as a second change.
    source.unsubscribe();
    EXPECT_EQ(clock.pendingTimers(), 0);
    writeFile(thermal + "/thermal_zone0/temp", "20000\n");
    clock.advance(SysfsPowerMonitorSource::pollMilliseconds * 4);
    EXPECT_EQ(heat, 1);
}

// A subscription holds exactly one timer on the clock and unsubscribing removes it, so the lid
// closing afterwards is never noticed.
TEST(ProcLidSource, UnsubscribedLidIsNoLongerPolled) {
    tolm::testing::TemporaryFolder folder;
    ManualClock clock;
    const QString lids = folder.path() + "/lid";
    writeFile(lids + "/LID0/state", "state:      open\n");
    ProcLidSource source(clock, lids, {});
    int messages = 0;
    ASSERT_TRUE(source.subscribe([&] { ++messages; }));
    EXPECT_EQ(clock.pendingTimers(), 1);
    source.unsubscribe();
    EXPECT_EQ(clock.pendingTimers(), 0);
    writeFile(lids + "/LID0/state", "state:      closed\n");
    clock.advance(ProcLidSource::pollMilliseconds * 3);
    EXPECT_EQ(messages, 0);
}

// Off and Standby count as asleep; On, or output without a monitor line, does not.
TEST(XDisplayControl, ReadsTheMonitorLineAndDoesNothingWithoutADisplay) {
    EXPECT_TRUE(XDisplayControl::reportsMonitorAsleep("DPMS is Enabled\n  Monitor is Off\n"));
    EXPECT_TRUE(XDisplayControl::reportsMonitorAsleep("  Monitor is in Standby\n"));
    EXPECT_FALSE(XDisplayControl::reportsMonitorAsleep("  Monitor is On\n"));
    EXPECT_FALSE(XDisplayControl::reportsMonitorAsleep("DPMS is Disabled\n"));

    // A tool that cannot be started must not make the calls fail, and the monitor then counts as
    // awake.
    XDisplayControl missingTool("/nonexistent/xset", {{"DISPLAY", ":0"}});
    missingTool.sleepNow();
    missingTool.declareUserActivity("Tolm lid opened");
    EXPECT_FALSE(tolm::testing::runTask(missingTool.isAsleep()));
    // Here the program exists but the environment names no display, which also has to end in not
    // asleep.
    XDisplayControl noDisplay("/bin/true", {});
    noDisplay.sleepNow();
    EXPECT_FALSE(tolm::testing::runTask(noDisplay.isAsleep()));
}

} // namespace
