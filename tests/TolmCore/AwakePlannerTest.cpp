#include "TolmCore/AwakePlanner.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tolm;

namespace {

constexpr double now = 1'700'000'000.0;

AwakeSettings settingsWith(AwakeMode mode, std::optional<double> until = std::nullopt,
                           bool onlyOnPower = false, qint64 graceMinutes = 10) {
    AwakeSettings settings;
    settings.mode = mode;
    settings.until = until;
    settings.onlyOnPower = onlyOnPower;
    settings.taskGraceMinutes = graceMinutes;
    return settings;
}

AwakeInputs inputs(bool onPower, bool tasksRunning = false, std::optional<double> lastTask = std::nullopt) {
    return AwakeInputs{now, onPower, tasksRunning, lastTask};
}

const auto powerWait = AwakePlanState::waiting(AwakePlanner::powerWaitingText);
const auto taskWait = AwakePlanState::waiting(AwakePlanner::taskWaitingText);
const auto holdForever = AwakePlanState::hold(AwakePlan{std::nullopt, "Lid-closed mode"});
const auto holdForTasks = AwakePlanState::hold(AwakePlan{std::nullopt, "Assistant tasks running"});

struct PlanRow {
    const char* name;
    AwakeSettings settings;
    AwakeInputs inputs;
    AwakePlanState expected;
    friend void PrintTo(const PlanRow& row, std::ostream* out) { *out << row.name; }
};

class AwakePlannerTable : public ::testing::TestWithParam<PlanRow> {};

TEST_P(AwakePlannerTable, Decides) {
    const auto& row = GetParam();
    EXPECT_TRUE(AwakePlanner::plan(row.settings, row.inputs) == row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AwakePlannerTable,
    ::testing::Values(
        PlanRow{"offIgnoresEverything", settingsWith(AwakeMode::off, now + 100, true),
                inputs(false, true, now), AwakePlanState::idle()},
        PlanRow{"timedEndingNowExpired", settingsWith(AwakeMode::timed, now), inputs(true),
                AwakePlanState::expired()},
        PlanRow{"timedOneSecondLeftHolds", settingsWith(AwakeMode::timed, now + 1), inputs(false),
                AwakePlanState::hold(AwakePlan{now + 1, "Lid-closed mode"})},
        PlanRow{"timedWithoutEndExpiredEvenWithoutPower", settingsWith(AwakeMode::timed, std::nullopt, true),
                inputs(false), AwakePlanState::expired()},
        PlanRow{"timedPastBeforePower", settingsWith(AwakeMode::timed, now - 5, true), inputs(false),
                AwakePlanState::expired()},
        PlanRow{"timedWaitsForPower", settingsWith(AwakeMode::timed, now + 60, true), inputs(false),
                powerWait},
        PlanRow{"timedOnPowerHolds", settingsWith(AwakeMode::timed, now + 60, true), inputs(true),
                AwakePlanState::hold(AwakePlan{now + 60, "Lid-closed mode"})},
        PlanRow{"untilOffOnBatteryHolds", settingsWith(AwakeMode::untilTurnedOff), inputs(false),
                holdForever},
        PlanRow{"untilOffWaitsForPower", settingsWith(AwakeMode::untilTurnedOff, std::nullopt, true),
                inputs(false), powerWait},
        PlanRow{"untilOffIgnoresStaleEnd", settingsWith(AwakeMode::untilTurnedOff, now - 100), inputs(false),
                holdForever},
        PlanRow{"tasksNoneNoPowerTaskTextFirst", settingsWith(AwakeMode::whileTasksRun, std::nullopt, true),
                inputs(false), taskWait},
        PlanRow{"tasksRunningHolds", settingsWith(AwakeMode::whileTasksRun), inputs(false, true),
                holdForTasks},
        PlanRow{"tasksRunningWaitsForPower", settingsWith(AwakeMode::whileTasksRun, std::nullopt, true),
                inputs(false, true), powerWait},
        PlanRow{"graceExactlyOverIsStrict", settingsWith(AwakeMode::whileTasksRun),
                inputs(true, false, now - 600), taskWait},
        PlanRow{"graceHalfSecondLeftHolds", settingsWith(AwakeMode::whileTasksRun),
                inputs(true, false, now - 599.5), holdForTasks},
        PlanRow{"graceZeroWaits", settingsWith(AwakeMode::whileTasksRun, std::nullopt, false, 0),
                inputs(true, false, now - 0.001), taskWait},
        PlanRow{"graceNegativeWaits", settingsWith(AwakeMode::whileTasksRun, std::nullopt, false, -5),
                inputs(true, false, now - 0.001), taskWait},
        PlanRow{"graceZeroFutureActivityHolds",
                settingsWith(AwakeMode::whileTasksRun, std::nullopt, false, 0), inputs(true, false, now + 10),
                holdForTasks},
        PlanRow{
            "graceHugeNeverRunsOut",
            settingsWith(AwakeMode::whileTasksRun, std::nullopt, false, std::numeric_limits<qint64>::max()),
            inputs(true, false, now - 1e12), holdForTasks}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AwakeMode, RawValuesTitlesAndExactMatch) {
    const QList<AwakeMode> expected{AwakeMode::off, AwakeMode::timed, AwakeMode::untilTurnedOff,
                                    AwakeMode::whileTasksRun};
    EXPECT_EQ(AwakeModes::allCases(), expected);
    const QStringList raw{"off", "timed", "untilTurnedOff", "whileTasksRun"};
    const QStringList titles{"Off", "For a set time", "Until I turn it off", "While tasks run"};
    for (int index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(AwakeModes::rawValue(expected[index]), raw[index]);
        EXPECT_EQ(AwakeModes::title(expected[index]), titles[index]);
        EXPECT_EQ(AwakeModes::fromRawValue(raw[index]), expected[index]);
    }
    EXPECT_EQ(AwakeModes::fromRawValue("Timed"), std::nullopt);
    EXPECT_EQ(AwakeModes::fromRawValue("timed "), std::nullopt);
}

TEST(AwakeSettings, ConstantsAndClamp) {
    EXPECT_EQ(AwakeSettings::durations(), (QList<double>{3600, 10800, 28800, 86400}));
    EXPECT_EQ(AwakeSettings::batteryFloorRange.lowerBound, 10);
    EXPECT_EQ(AwakeSettings::batteryFloorRange.upperBound, 50);
    EXPECT_EQ(AwakeSettings::clampedBatteryFloor(5), 10);
    EXPECT_EQ(AwakeSettings::clampedBatteryFloor(10), 10);
    EXPECT_EQ(AwakeSettings::clampedBatteryFloor(50), 50);
    EXPECT_EQ(AwakeSettings::clampedBatteryFloor(80), 50);
}

struct ReadRow {
    const char* name;
    QByteArray json;
    std::optional<AwakeSettings> expected;
    friend void PrintTo(const ReadRow& row, std::ostream* out) { *out << row.name; }
};

AwakeSettings changed(void (*change)(AwakeSettings&)) {
    AwakeSettings settings;
    change(settings);
    return settings;
}

class AwakeSettingsRead : public ::testing::TestWithParam<ReadRow> {};

TEST_P(AwakeSettingsRead, ReadsKeyByKeyOrFailsWhole) {
    const auto& row = GetParam();
    EXPECT_EQ(AwakeSettings::decode(row.json), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AwakeSettingsRead,
    ::testing::Values(
        ReadRow{"empty", "{}", AwakeSettings()},
        ReadRow{"onlyMode", R"({"mode":"timed"})",
                changed([](AwakeSettings& s) { s.mode = AwakeMode::timed; })},
        ReadRow{"nullFloorKeepsDefault", R"({"batteryFloor":null})", AwakeSettings()},
        ReadRow{"nullDarkenKeepsTrue", R"({"darkenDisplay":null})", AwakeSettings()},
        ReadRow{"untilSince2001", R"({"mode":"timed","until":100.5,"chosenDuration":3600})",
                changed([](AwakeSettings& s) {
                    s.mode = AwakeMode::timed;
                    s.until = 978307200.0 + 100.5;
                    s.chosenDuration = 3600;
                })},
        ReadRow{"noClampingOnRead", R"({"batteryFloor":90,"taskGraceMinutes":-5})",
                changed([](AwakeSettings& s) {
                    s.batteryFloor = 90;
                    s.taskGraceMinutes = -5;
                })},
        ReadRow{"everyField",
                R"({"mode":"whileTasksRun","batteryFloor":20,"onlyOnPower":true,"darkenDisplay":false,)"
                R"("taskGraceMinutes":3,"acknowledgedSafety":true,"extra":[1]})",
                changed([](AwakeSettings& s) {
                    s.mode = AwakeMode::whileTasksRun;
                    s.batteryFloor = 20;
                    s.onlyOnPower = true;
                    s.darkenDisplay = false;
                    s.taskGraceMinutes = 3;
                    s.acknowledgedSafety = true;
                })},
        ReadRow{"floorAsString", R"({"batteryFloor":"15"})", std::nullopt},
        ReadRow{"floorFraction", R"({"batteryFloor":15.5})", std::nullopt},
        ReadRow{"unknownMode", R"({"mode":"always"})", std::nullopt},
        ReadRow{"modeWrongCase", R"({"mode":"Off"})", std::nullopt},
        ReadRow{"flagAsNumber", R"({"onlyOnPower":1})", std::nullopt},
        ReadRow{"untilAsText", R"({"until":"2024-01-01"})", std::nullopt},
        ReadRow{"notAnObject", "[]", std::nullopt}, ReadRow{"notJSON", "mode=off", std::nullopt},
        ReadRow{"nothingStored", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AwakeSettings, WritesEveryFieldAndLeavesAbsentOnesOut) {
    const QJsonObject plain = AwakeSettings().toJson();
    EXPECT_FALSE(plain.contains("until"));
    EXPECT_FALSE(plain.contains("chosenDuration"));
    EXPECT_EQ(plain.value("mode").toString(), "off");
    EXPECT_EQ(plain.value("batteryFloor").toInteger(), 15);
    EXPECT_EQ(plain.value("darkenDisplay").toBool(), true);
    EXPECT_EQ(plain.value("taskGraceMinutes").toInteger(), 10);
    EXPECT_EQ(plain.size(), 6);

    AwakeSettings timed;
    timed.mode = AwakeMode::timed;
    timed.until = 978307200.0 + 1234.25;
    timed.chosenDuration = 10800;
    const QJsonObject object = timed.toJson();
    EXPECT_DOUBLE_EQ(object.value("until").toDouble(), 1234.25);
    EXPECT_DOUBLE_EQ(object.value("chosenDuration").toDouble(), 10800);
    EXPECT_EQ(AwakeSettings::decode(timed.encoded()), timed);
}

} // namespace
