/*
 * Runs the helper's system-facing parts against small shell scripts and file trees in a temporary
 * folder, and against real processes where process ids matter. Two outcomes recur: a reading that
 * cannot be had comes back as nullopt or "unknown", while a command or a save that fails throws
 * HelperCommandError. The journal tests share a fixture whose journal records its steps and can be
 * told to fail a rename or a sync. Power readings, unsafe folders and lid actions are tables, so a
 * new case there is one more named row.
 */
#include "TolmAwakeHelperKit/BlockingProcessRunner.h"
#include "TolmAwakeHelperKit/BootSession.h"
#include "TolmAwakeHelperKit/ClientPolicy.h"
#include "TolmAwakeHelperKit/HelperLog.h"
#include "TolmAwakeHelperKit/LogindLidPolicy.h"
#include "TolmAwakeHelperKit/PmsetSleepControl.h"
#include "TolmAwakeHelperKit/ProcLidState.h"
#include "TolmAwakeHelperKit/SysfsPowerSource.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "testsupport/Helper/HelperFakes.h"
#include "testsupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tolm;
using tolm::testing::TemporaryFolder;
using tolm::testing::TestJournal;

// The runner is given this path as the program itself, so the file needs both the shebang line and
// the execute bit.
QString script(const TemporaryFolder& folder, const QString& name, const QByteArray& body) {
    const QString path = folder.write(name, "#!/bin/sh\n" + body);
    ::chmod(path.toLocal8Bit().constData(), 0700);
    return path;
}

// The child writes 1 MiB, more than is kept. The runner has to go on draining the pipe past its
// cap, or the child would block on a full pipe and never reach exit 0 before the 20-second limit.
TEST(BlockingProcessRunner, KeepsTheFirst256KiBOfAChattyChildWithoutBlockingIt) {
    TemporaryFolder folder;
    const auto result = BlockingProcessRunner::run(
        script(folder, QStringLiteral("chatty"), "head -c 1048576 /dev/zero | tr '\\0' 'a'\nexit 0\n"), {},
        20);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, QString(BlockingProcessRunner::outputCap, u'a'));
}

TEST(BlockingProcessRunner, PassesOnlyPathAndReplacesInvalidUtf8) {
    TemporaryFolder folder;
    // Set in the test's own process, so a runner that handed down its environment would show the
    // name in the output of env.
    qputenv("TOLM_SECRET_FOR_TEST", "leak");
    const auto result = BlockingProcessRunner::run(
        script(folder, QStringLiteral("env"), "env | sort\nprintf 'x\\377y'\nexit 3\n"),
        {QStringLiteral("ignored")}, 20);
    qunsetenv("TOLM_SECRET_FOR_TEST");
    EXPECT_EQ(result.status, 3);
    EXPECT_FALSE(result.output.contains(QStringLiteral("TOLM_SECRET_FOR_TEST")));
    EXPECT_TRUE(result.output.contains(QStringLiteral("PATH=/usr/bin:/bin:/usr/sbin:/sbin")));
    EXPECT_TRUE(result.output.endsWith(QStringLiteral("x\uFFFDy")));
}

TEST(BlockingProcessRunner, KillsAChildThatOutlivesTheTimeout) {
    TemporaryFolder folder;
    try {
        // With exec the shell becomes sleep, so killing the child ends the sleeper too and leaves
        // no grandchild holding the output pipe. The limit is 0.2 seconds against a sleep of 600.
        BlockingProcessRunner::run(script(folder, QStringLiteral("hang"), "exec sleep 600\n"), {}, 0.2);
        FAIL() << "no time-out";
    } catch (const HelperCommandError& error) {
        // The message names pmset whichever program was run.
        EXPECT_EQ(error.message(), "pmset did not finish in time.");
    }
}

TEST(PmsetSleepControl, RunsThePmsetCommandLineAndReadsItsSetting) {
    TemporaryFolder folder;
    const QString calls = folder.filePath(QStringLiteral("calls"));
    // This fake pmset appends its arguments to the calls file before anything else, so failing
    // calls are logged too. It prints a setting only for -g, and exits with 1 only when the third
    // argument is 0, which is what "-a disablesleep 0" passes.
    const QString tool = script(folder, QStringLiteral("pmset"),
                                "echo \"$*\" >> '" + calls.toLocal8Bit() +
                                    "'\n[ \"$1\" = -g ] && printf ' SleepDisabled\\t\\t1\\n'\n"
                                    "[ \"$3\" = 0 ] && exit 1\nexit 0\n");
    PmsetSleepControl control(tool);
    EXPECT_EQ(control.timeout(), 20);
    control.setSleepDisabled(true);
    EXPECT_EQ(control.readSleepDisabled(), true);
    try {
        control.setSleepDisabled(false);
        FAIL() << "no error";
    } catch (const HelperCommandError& error) {
        EXPECT_EQ(error.message(), "pmset exited with status 1.");
    }
    control.sleepNow();
    // The whole log is compared, so an extra call, a changed argument or a different order fails
    // here.
    EXPECT_EQ(folder.read(QStringLiteral("calls")), "-a disablesleep 1\n-g\n-a disablesleep 0\nsleepnow\n");

    PmsetSleepControl missing(folder.filePath(QStringLiteral("absent")));
    // With no tool to run, reading gives "not known" while setting throws, so a caller cannot
    // mistake a failed change for a done one.
    EXPECT_EQ(missing.readSleepDisabled(), std::nullopt);
    EXPECT_THROW(missing.setSleepDisabled(true), HelperCommandError);
}

// One case of the power table. The file paths are relative to the temporary folder, and PrintTo
// makes a failure show the row's name instead of raw bytes.
struct PowerRow {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;
    PowerReading expected;
    friend void PrintTo(const PowerRow& row, std::ostream* out) { *out << row.name; }
};

class SysfsPower : public ::testing::TestWithParam<PowerRow> {};

TEST_P(SysfsPower, ReadsBatteryExternalPowerAndHeat) {
    TemporaryFolder folder;
    QDir().mkpath(folder.filePath(QStringLiteral("power")));
    for (const auto& [file, value] : GetParam().files) {
        folder.write(QString::fromUtf8(file), QByteArray(value) + '\n');
    }
    // Only the "hot" row writes below thermal, so the other rows also show that a missing thermal
    // folder reads as not hot.
    SysfsPowerSource source(folder.filePath(QStringLiteral("power")),
                            folder.filePath(QStringLiteral("thermal")));
    EXPECT_EQ(source.read(), GetParam().expected);
}

using Battery = PowerReading::Battery;

// Charge is a rounded percentage: 1 of 8 is exactly 12.5 and gives 13. 57 of 200 gives 28 because
// 0.285 times 100 falls just under 28.5 in floating point; multiplying before dividing would yield
// 28.5 and round to 29. 101 of 100 stays 101, and a full value of 0 is unreadable, not a division.
// Without a system battery the machine counts as externally powered, even with its mains offline
// or a device battery present. The hot row's 99000 lies above both of its trip points.
INSTANTIATE_TEST_SUITE_P(Table, SysfsPower,
                         ::testing::Values(PowerRow{"roundsHalfAwayFromZero",
                                                    {{"power/BAT0/type", "Battery"},
                                                     {"power/BAT0/energy_now", "1"},
                                                     {"power/BAT0/energy_full", "8"}},
                                                    {Battery::charge(13), false, false}},
                                           PowerRow{"justBelowAHalf",
                                                    {{"power/BAT0/type", "Battery"},
                                                     {"power/BAT0/charge_now", "57"},
                                                     {"power/BAT0/charge_full", "200"}},
                                                    {Battery::charge(28), false, false}},
                                           PowerRow{"notClamped",
                                                    {{"power/BAT0/type", "Battery"},
                                                     {"power/BAT0/energy_now", "101"},
                                                     {"power/BAT0/energy_full", "100"}},
                                                    {Battery::charge(101), false, false}},
                                           PowerRow{"fullOfZeroIsUnreadable",
                                                    {{"power/BAT0/type", "Battery"},
                                                     {"power/BAT0/energy_now", "5"},
                                                     {"power/BAT0/energy_full", "0"}},
                                                    {Battery::unreadableCharge(), false, false}},
                                           PowerRow{"chargingMeansExternalPower",
                                                    {{"power/BAT0/type", "Battery"},
                                                     {"power/BAT0/capacity", "40"},
                                                     {"power/BAT0/status", "Charging"}},
                                                    {Battery::charge(40), true, false}},
                                           PowerRow{"mainsOnline",
                                                    {{"power/AC/type", "Mains"},
                                                     {"power/AC/online", "1"},
                                                     {"power/BAT1/type", "Battery"},
                                                     {"power/BAT1/capacity", "70"}},
                                                    {Battery::charge(70), true, false}},
                                           PowerRow{"deviceBatteriesIgnored",
                                                    {{"power/hidpp/type", "Battery"},
                                                     {"power/hidpp/scope", "Device"},
                                                     {"power/hidpp/capacity", "5"}},
                                                    {Battery::absent(), true, false}},
                                           PowerRow{"desktop",
                                                    {{"power/AC/type", "Mains"}, {"power/AC/online", "0"}},
                                                    {Battery::absent(), true, false}},
                                           PowerRow{"hot",
                                                    {{"power/AC/type", "Mains"},
                                                     {"thermal/thermal_zone0/temp", "99000"},
                                                     {"thermal/thermal_zone0/trip_point_0_type", "passive"},
                                                     {"thermal/thermal_zone0/trip_point_0_temp", "80000"},
                                                     {"thermal/thermal_zone0/trip_point_1_type", "critical"},
                                                     {"thermal/thermal_zone0/trip_point_1_temp", "98000"}},
                                                    {Battery::absent(), true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Differs from the "desktop" row: there a supply tree exists without a battery and external power
// is assumed, while here nothing could be read and it is not.
TEST(SysfsPower, WithoutAPowerSupplyTreeReportsNoBatteryAndNoExternalPower) {
    SysfsPowerSource source(QStringLiteral("/nonexistent/power"), QStringLiteral("/nonexistent/thermal"));
    EXPECT_EQ(source.read(), (PowerReading{Battery::absent(), false, false}));
}

TEST(BootSession, ReadsTheBootIdOrUnknown) {
    TemporaryFolder folder;
    // The trailing newline is not part of the id.
    EXPECT_EQ(BootSession::current(folder.write(QStringLiteral("id"), "1b2c-3d\n")), "1b2c-3d");
    // An id of 256 characters is rejected outright, not cut short, and gives the same answer as a
    // missing file.
    EXPECT_EQ(BootSession::current(folder.write(QStringLiteral("long"), QByteArray(256, 'a'))), "unknown");
    EXPECT_EQ(BootSession::current(folder.write(QStringLiteral("empty"), "")), "unknown");
    EXPECT_EQ(BootSession::current(folder.filePath(QStringLiteral("missing"))), "unknown");
}

TEST(ProcLidState, ReadsTheLidSwitch) {
    TemporaryFolder folder;
    ProcLidState lid(folder.filePath(QStringLiteral("lid")));
    // No lid folder exists yet, so the state is unknown rather than open. The same object then
    // sees each rewrite of the file, so it must read afresh on every call.
    EXPECT_EQ(lid.lidClosed(), std::nullopt);
    folder.write(QStringLiteral("lid/LID0/state"), "state:      open\n");
    EXPECT_EQ(lid.lidClosed(), false);
    folder.write(QStringLiteral("lid/LID0/state"), "state:      closed\n");
    EXPECT_EQ(lid.lidClosed(), true);
}

TEST(ClientPolicy, AllowsOnlyConfiguredProgramsByTheirResolvedPath) {
    EXPECT_FALSE(ClientPolicy::make({}));
    // A relative path and a path that does not exist are both dropped. When no usable program
    // remains, make returns no policy at all, just as for an empty list.
    EXPECT_FALSE(ClientPolicy::make({QStringLiteral("relative/app"), QStringLiteral("/nonexistent/app")}));

    TemporaryFolder folder;
    const QString program = folder.write(QStringLiteral("bin/app"), "x");
    QFile::link(program, folder.filePath(QStringLiteral("link")));
    // The link is resolved when the policy is made, so what is allowed is the target's canonical
    // path. The link's own path is then refused, because the lookup does not resolve what it is
    // given.
    const auto policy = ClientPolicy::make({folder.filePath(QStringLiteral("link"))});
    ASSERT_TRUE(policy);
    EXPECT_TRUE(policy->allowsExecutable(QFileInfo(program).canonicalFilePath()));
    EXPECT_FALSE(policy->allowsExecutable(folder.filePath(QStringLiteral("link"))));

    EXPECT_EQ(ClientPolicy::executableOf(::getpid()), QCoreApplication::applicationFilePath());
    // This number is far above the highest process id Linux hands out, so no such process can
    // exist.
    EXPECT_EQ(ClientPolicy::executableOf(0x7FFFFFF0), std::nullopt);
}

TEST(HelperLog, StripsControlCharactersAndCapsClientText) {
    // The newline, the escape character and the line separator U+2028 are removed, not replaced.
    // The rest of the colour sequence, "[31m", is printable and stays as plain text.
    EXPECT_EQ(HelperLog::loggable(QStringLiteral("bad\n\u001B[31mred\u2028line")), "bad[31mredline");
    const QString capped = HelperLog::loggable(QString(1000, u'x'));
    // The ellipsis comes on top of the 200 characters kept, so the result is 201 long.
    EXPECT_EQ(capped, QString(200, u'x') + QStringLiteral("…"));
}

class Journal : public ::testing::Test {
protected:
    TemporaryFolder folder;
    TestJournal journal{folder.filePath(QStringLiteral("Application Support/Tolm"))};

    // Each call makes a new UUID, so two calls never give the same hold. A test that compares must
    // keep the one it wrote.
    static AwakeHold hold(const QString& reason = QStringLiteral("Build")) {
        return AwakeHold(QUuid::createUuid(), 1700000000.5, std::nullopt, 1700000300, 20, reason, false,
                         QStringLiteral("boot"), 501);
    }
    // The mask drops the file type but keeps the set-id and sticky bits, so a stray one would fail
    // the comparison. If stat fails, the zeroed struct gives 0, which matches no expected mode.
    int mode(const QString& path) const {
        struct stat info {};
        ::stat(path.toLocal8Bit().constData(), &info);
        return static_cast<int>(info.st_mode & 07777);
    }
    // Hidden and System bring in dot files and broken links, so a left-over temporary file cannot
    // escape the check.
    QStringList entries() const {
        return QDir(journal.directory()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

TEST_F(Journal, WritesOwnerOnlyAndLeavesNoTemporaryFile) {
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(journal.read(), std::nullopt);
    const AwakeHold written = hold();
    journal.write(written);
    EXPECT_EQ(journal.read(), written);
    EXPECT_EQ(mode(journal.directory()), 0700);
    EXPECT_EQ(mode(journal.file()), 0600);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("awake-hold.json")});
    // The bytes on disk are exactly the encoder's output, with nothing added around it.
    EXPECT_EQ(folder.read(QStringLiteral("Application Support/Tolm/awake-hold.json")),
              AwakeJSON::encode(written));

    ::chmod(journal.directory().toLocal8Bit().constData(), 0755);
    // A folder that others may read but not write is accepted, and the write tightens 0755 back to
    // 0700. Compare 0777, which is refused.
    journal.write(hold());
    EXPECT_EQ(mode(journal.directory()), 0700);

    journal.remove();
    EXPECT_FALSE(journal.exists());
    // Removing a journal that is already gone must not throw.
    journal.remove();
}

TEST_F(Journal, ReadsUpToSixteenKiB) {
    journal.write(hold());
    const QByteArray base = AwakeJSON::encode(hold());
    for (const qsizetype size : {qsizetype(16384), qsizetype(16385)}) {
        QByteArray padded = base;
        // The spaces go in just after the opening brace, so the JSON stays valid and its size
        // alone decides. 16384 bytes are read and 16385 are not.
        padded.insert(1, QByteArray(size - base.size(), ' '));
        folder.write(QStringLiteral("Application Support/Tolm/awake-hold.json"), padded);
        EXPECT_EQ(journal.read().has_value(), size == 16384) << size;
        // An oversized journal still exists although it cannot be read, so exists and read
        // together tell "unreadable" from "none".
        EXPECT_TRUE(journal.exists());
    }
}

TEST_F(Journal, AFailedRenameKeepsTheOldJournal) {
    const AwakeHold first = hold(QStringLiteral("first"));
    journal.write(first);
    // The write fails at its rename, when the new contents are already in a temporary file. The
    // old journal must survive untouched and the temporary file must be cleared away.
    journal.failRenames = true;
    try {
        journal.write(hold(QStringLiteral("second")));
        FAIL() << "no error";
    } catch (const HelperCommandError& error) {
        EXPECT_EQ(error.message(), "The hold journal could not be saved.");
    }
    EXPECT_EQ(journal.read(), first);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("awake-hold.json")});
}

TEST_F(Journal, RefusesAFolderOthersCanWriteOrALinkedJournal) {
    journal.write(hold());
    ::chmod(journal.directory().toLocal8Bit().constData(), 0777);
    // With 0777 both directions refuse, even though the journal inside is valid; the write does
    // not repair the mode first.
    EXPECT_EQ(journal.read(), std::nullopt);
    EXPECT_THROW(journal.write(hold()), HelperCommandError);
    ::chmod(journal.directory().toLocal8Bit().constData(), 0700);

    const QByteArray original = AwakeJSON::encode(hold());
    // The link's target holds a valid hold, so the read below can fail only because the journal is
    // a link.
    const QString elsewhere = folder.write(QStringLiteral("elsewhere.json"), original);
    QFile::remove(journal.file());
    QFile::link(elsewhere, journal.file());
    EXPECT_TRUE(journal.exists());
    EXPECT_EQ(journal.read(), std::nullopt);
    // Writing replaces the link itself by a rename and does not follow it, so the file it pointed
    // to keeps its contents.
    journal.write(hold());
    EXPECT_FALSE(QFileInfo(journal.file()).isSymLink());
    EXPECT_EQ(folder.read(QStringLiteral("elsewhere.json")), original);
}

} // namespace

namespace {

TEST_F(Journal, SyncsTheFileBeforeTheRenameAndTheFolderAfterItAndAfterARemoval) {
    journal.write(hold());
    // The file is synced first so that the journal's name cannot come to point at data not yet on
    // disk. The folder is synced last because the rename itself is a change to the folder.
    EXPECT_EQ(journal.steps, (QStringList{"file", "rename", "folder"}));
    journal.steps.clear();
    journal.remove();
    // A removal changes only the folder, so that is all there is to sync.
    EXPECT_EQ(journal.steps, QStringList{"folder"});
}

TEST_F(Journal, AFailedFolderSyncStillSavesButAFailedFileSyncWritesNothing) {
    // The folder sync comes after the rename, so by then the new journal is in place and the write
    // counts as done.
    journal.failSyncOf = HoldJournal::Synced::folder;
    const AwakeHold saved = hold();
    EXPECT_NO_THROW(journal.write(saved));
    EXPECT_EQ(journal.read(), saved);

    // This replaces the folder failure set above. The file sync comes before the rename, so its
    // failure must throw, keep the earlier hold and leave no temporary file.
    journal.failSyncOf = HoldJournal::Synced::file;
    try {
        journal.write(hold(QStringLiteral("second")));
        FAIL() << "no error";
    } catch (const HelperCommandError& error) {
        EXPECT_EQ(error.message(), "The hold journal could not be written.");
    }
    EXPECT_EQ(journal.read(), saved);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("awake-hold.json")});
}

struct UnsafeFolderRow {
    const char* name;
    // Makes the folder unsafe. It runs after a good journal has been written, so a refusal can
    // come only from the folder's state.
    std::function<void(const TemporaryFolder&, const QString& directory)> arrange;
    friend void PrintTo(const UnsafeFolderRow& row, std::ostream* out) { *out << row.name; }
};

// Journal already derives from Test, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class JournalFolder : public Journal, public ::testing::WithParamInterface<UnsafeFolderRow> {};

TEST_P(JournalFolder, IsRefusedForReadingAndWriting) {
    // Giving a folder to another user normally takes root, so this row is skipped before anything
    // is written.
    if (::geteuid() != 0 && std::string(GetParam().name) == "ownedByAnotherUser") {
        GTEST_SKIP() << "needs root to give the folder to a second user";
    }
    journal.write(hold());
    GetParam().arrange(folder, journal.directory());
    EXPECT_EQ(journal.read(), std::nullopt);
    EXPECT_THROW(journal.write(hold()), HelperCommandError);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JournalFolder,
    ::testing::Values(UnsafeFolderRow{"symlinked",
                                      [](const TemporaryFolder& folder, const QString& directory) {
                                          const QString real = folder.filePath(QStringLiteral("real"));
                                          // The real folder moves aside and a link takes its name.
                                          // The journal is still reachable at the old path with
                                          // the right owner and mode, which leaves the link as the
                                          // sole reason to refuse.
                                          QDir().rename(directory, real);
                                          QFile::link(real, directory);
                                      }},
                      UnsafeFolderRow{"ownedByAnotherUser",
                                      [](const TemporaryFolder&, const QString& directory) {
                                          if (::chown(directory.toLocal8Bit().constData(), 65534, 65534) !=
                                              0) {
                                              GTEST_SKIP()
                                                  << "needs root to give the folder to a second user";
                                          }
                                      }},
                      UnsafeFolderRow{"writableByOthers",
                                      [](const TemporaryFolder&, const QString& directory) {
                                          ::chmod(directory.toLocal8Bit().constData(), 0777);
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientPolicy, ReadsAProcessStartTimeAndRefusesAReplacedProgram) {
    const QByteArray stat = [] {
        QFile file(QStringLiteral("/proc/self/stat"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // The program name stands in parentheses and may itself contain spaces or brackets, so
    // counting starts after the last ')'. Skipping it and one space puts field 3, the state, at
    // index 0, so index 19 is field 22, the start time.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    EXPECT_EQ(ClientPolicy::startTimeOf(::getpid()), fields.value(19).toULongLong());
    EXPECT_EQ(ClientPolicy::startTimeOf(0x7FFFFFF0), std::nullopt);

    TemporaryFolder folder;
    // A private copy, so that the running program's file can be deleted below.
    const QString copy = folder.filePath(QStringLiteral("sleeper"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    ::chmod(copy.toLocal8Bit().constData(), 0755);
    QProcess sleeper;
    sleeper.start(copy, {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    EXPECT_EQ(ClientPolicy::executableOf(sleeper.processId()), copy);
    QFile::remove(copy);
    // The process is still running, but its file is gone, so no path is reported. A program
    // removed or replaced under a running process therefore no longer passes under its old path.
    EXPECT_EQ(ClientPolicy::executableOf(sleeper.processId()), std::nullopt);
    // Ends the sleeper now instead of after its 30 seconds, then waits so that the process is
    // reaped.
    sleeper.kill();
    sleeper.waitForFinished();
}

// One case of the lid table. An action of nullopt means that no answer can be given from the
// properties.
struct LidActionRow {
    const char* name;
    QVariantMap properties;
    bool onExternalPower;
    std::optional<QString> action;
    friend void PrintTo(const LidActionRow& row, std::ostream* out) { *out << row.name; }
};

class LogindLidAction : public ::testing::TestWithParam<LidActionRow> {};

// The choice depends only on the property map and the power flag, so these cases need no running
// logind.
TEST_P(LogindLidAction, FollowsTheStateLogindWouldUse) {
    EXPECT_EQ(LogindLidPolicy::actionFor(GetParam().properties, GetParam().onExternalPower),
              GetParam().action);
}

// Each of the three settings has a different action, so the result reveals which one was
// consulted.
const QVariantMap logindSettings{{"HandleLidSwitch", "suspend"},
                                 {"HandleLidSwitchExternalPower", "ignore"},
                                 {"HandleLidSwitchDocked", "lock"},
                                 {"Docked", false}};

// Takes the map by value, so the shared settings stay unchanged and calls can be nested to alter
// several keys.
QVariantMap with(QVariantMap properties, const QString& key, const QVariant& value) {
    properties.insert(key, value);
    return properties;
}

// Being docked outranks external power: with both true the answer is "lock", not "ignore". The
// dockedSuspends row confirms it, since only the docked setting was changed to "suspend". When the
// external-power setting is unset, HandleLidSwitch decides, and with no properties at all there is
// no action.
INSTANTIATE_TEST_SUITE_P(
    Table, LogindLidAction,
    ::testing::Values(LidActionRow{"onBattery", logindSettings, false, "suspend"},
                      LidActionRow{"onExternalPower", logindSettings, true, "ignore"},
                      LidActionRow{"dockedOnBattery", with(logindSettings, "Docked", true), false, "lock"},
                      LidActionRow{"dockedOnPower", with(logindSettings, "Docked", true), true, "lock"},
                      LidActionRow{"externalPowerUnset",
                                   with(logindSettings, "HandleLidSwitchExternalPower", ""), true, "suspend"},
                      LidActionRow{
                          "dockedSuspends",
                          with(with(logindSettings, "Docked", true), "HandleLidSwitchDocked", "suspend"),
                          true, "suspend"},
                      LidActionRow{"nothingKnown", QVariantMap{}, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
