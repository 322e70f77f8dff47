/*
 * Checks what the page shows and which calls it makes, with a recording fake in place of the
 * controller. A test fills in the fake's fields and then calls build(); later changes to those
 * fields reach the page through controls.update(). Results are read from two sides: widgets found
 * by object name, and the fake's ordered call log with its saved settings and last start
 * arguments. Time comes from a manual clock, so a countdown moves when a test advances it.
 */
#include "TolmMac/UI/Awake/AwakePage.h"

#include "AccessibilityWalk.h"
#include "TolmMac/Awake/AwakeController.h"
#include "TolmMac/UI/Awake/AwakePageText.h"
#include "TolmMac/UI/Awake/HelperCard.h"
#include "TolmMac/UI/Awake/LimitsCard.h"
#include "TolmMac/UI/Awake/MenuPicker.h"
#include "TolmMac/UI/Awake/SafetySheet.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/StyledButton.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/ManualClock.h"
#include "testsupport/UI/Awake/FakeAwakeControls.h"
#include "testsupport/UI/RequireChild.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>
#include <string_view>

using tolm::testing::requireChild;

using namespace tolm;

namespace {

class AwakePageTest : public ::testing::Test {
protected:
    // Searches below the current page, so build() must have run. The returned pointer belongs to
    // that page and dangles after page.reset() or another build().
    template <typename T> T* find(const QString& name) const { return requireChild<T>(page, name); }
    QString text(const QString& name) const { return find<QLabel>(name)->text(); }
    // Asks for visibility relative to the page, so a widget inside a collapsed section counts as
    // hidden even though the widget exists.
    bool shown(const QString& name) const { return find<QWidget>(name)->isVisibleTo(page.get()); }
    void click(const QString& name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    // Emits the picker's signal directly, so no menu has to be opened and the index alone decides
    // the choice.
    void pick(const QString& picker, int index) {
        auto* menu = find<MenuPicker>(picker);
        Q_EMIT menu->activated(index);
    }
    // The new page is constructed before the assignment destroys the old one. Loops therefore call
    // page.reset() at the end of each round, or two pages would briefly share the same controls.
    void build() {
        page = std::make_unique<AwakePage>(controls, clock);
        page->resize(900, 1200);
        page->show();
    }

    // The page is declared last so that it is destroyed first, while the controls and the clock it
    // was built on still exist.
    FakeAwakeControls controls;
    tolm::testing::ManualClock clock;
    std::unique_ptr<AwakePage> page;
};

// With the mode off, the picker shows the page's own prepared choice rather than the stored mode.
// A grace of 0 is kept as a real value and appears as "0 minutes", and merely showing the page
// makes no calls.
TEST_F(AwakePageTest, FirstDisplayWithTheModeOffPreparesWhileTasksRun) {
    controls.current.taskGraceMinutes = 0;
    build();
    EXPECT_EQ(find<MenuPicker>("awake.mode")->currentText(), "While tasks run");
    EXPECT_FALSE(shown("awake.duration"));
    EXPECT_EQ(text("awake.explanation"),
              "Your Mac returns to normal sleep 0 minutes after Claude and Codex finish working.");
    EXPECT_TRUE(shown("awake.turnOn"));
    EXPECT_FALSE(shown("awake.turnOff"));
    EXPECT_EQ(text("awake.status.title"), "Lid-closed mode is off");
    EXPECT_TRUE(controls.calls.isEmpty());
}

// Every combination of helper state, acknowledgement and chosen mode through "Turn on".
struct StartRow {
    const char* name;
    HelperState helper;
    // The state the fake moves to when the page calls installHelper. The rows that start out
    // enabled leave it at its default because they never install.
    HelperState afterInstall;
    bool acknowledged;
    int modeIndex; // in the picker: timed, while tasks run, until turned off
    // The exact call log, in order, after a single click on "Turn on". An empty list means the
    // click got no further than the page.
    QStringList calls;
    // Whether the safety sheet is open once the click has been handled.
    bool sheet;
};

TEST_F(AwakePageTest, TurnOnFollowsHelperStateAcknowledgementAndMode) {
    // The rows pin the order of the checks: helper first, acknowledgement second, start last. In
    // "approval still missing" the safety notice is unacknowledged too, yet no sheet opens,
    // because the helper already stopped the start. In "not registered, enabled, not acknowledged"
    // the install succeeds, so the flow goes on to the sheet and waits there without calling
    // turnOn.
    const QList<StartRow> rows = {
        {"enabled, acknowledged, timed", HelperState::enabled(), {}, true, 0, {"turnOn"}, false},
        {"enabled, acknowledged, tasks", HelperState::enabled(), {}, true, 1, {"turnOn"}, false},
        {"enabled, acknowledged, until off", HelperState::enabled(), {}, true, 2, {"turnOn"}, false},
        {"enabled, not acknowledged", HelperState::enabled(), {}, false, 0, {}, true},
        {"not registered, approval pending",
         HelperState::notRegistered(),
         HelperState::requiresApproval(),
         true,
         1,
         {"installHelper"},
         false},
        {"not registered, enabled at once",
         HelperState::notRegistered(),
         HelperState::enabled(),
         true,
         2,
         {"installHelper", "turnOn"},
         false},
        {"not registered, enabled, not acknowledged",
         HelperState::notRegistered(),
         HelperState::enabled(),
         false,
         0,
         {"installHelper"},
         true},
        {"approval still missing",
         HelperState::requiresApproval(),
         HelperState::requiresApproval(),
         false,
         1,
         {"installHelper"},
         false},
        {"unavailable",
         HelperState::unavailable(HelperState::notInstalledMessage),
         HelperState::unavailable(HelperState::notInstalledMessage),
         true,
         2,
         {"installHelper"},
         false},
    };
    // Indexed by modeIndex, so the order here has to match the order of the entries in the mode
    // picker.
    const AwakeMode modes[] = {AwakeMode::timed, AwakeMode::whileTasksRun, AwakeMode::untilTurnedOff};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left in the fake, so it has to come before this row's
        // values are set.
        controls.reset();
        controls.helper = row.helper;
        controls.stateAfterInstall = row.afterInstall;
        controls.current.acknowledgedSafety = row.acknowledged;
        build();
        pick("awake.mode", row.modeIndex);
        EXPECT_TRUE(controls.calls.isEmpty()) << "a pick while off starts nothing";
        click("awake.turnOn");
        EXPECT_EQ(controls.calls, row.calls);
        EXPECT_EQ(page->showingSafety(), row.sheet);
        if (row.calls.contains("turnOn")) {
            EXPECT_EQ(controls.turnedOnMode, modes[row.modeIndex]);
            // A timed start carries seconds, here 3600 because no duration was picked. The other
            // two modes pass no duration at all.
            EXPECT_EQ(controls.turnedOnDuration,
                      row.modeIndex == 0 ? std::optional<double>(3600) : std::optional<double>());
        }
        EXPECT_TRUE(controls.saved.isEmpty()) << "a stopped start leaves the settings alone";
        page.reset();
    }
}

// A pick only prepares while the mode is off, but starts again at once while it is on. The
// duration indices used here are 2 for 28800 seconds (8 hours) and 3 for 86400 seconds (1 day).
// The button for another hour appears only after the timed start.
TEST_F(AwakePageTest, PicksWhileOnRestartAtOnceAndAddHourMovesTheEnd) {
    controls.current.acknowledgedSafety = true;
    build();
    pick("awake.mode", 0);
    EXPECT_TRUE(shown("awake.duration"));
    EXPECT_FALSE(shown("awake.addHour"));
    pick("awake.duration", 2);
    EXPECT_TRUE(controls.calls.isEmpty());
    click("awake.turnOn");
    EXPECT_EQ(controls.turnedOnDuration, 28800);
    EXPECT_TRUE(shown("awake.addHour"));
    EXPECT_TRUE(shown("awake.turnOff"));

    pick("awake.duration", 3);
    // The second turnOn comes from the pick itself, without another click on the button and
    // without a turn-off in between.
    EXPECT_EQ(controls.calls, QStringList({"turnOn", "turnOn"}));
    EXPECT_EQ(controls.turnedOnDuration, 86400);
    EXPECT_EQ(find<MenuPicker>("awake.duration")->currentText(), "1 day");

    // An added hour is sent as an extension of 3600 seconds, not as a new start, so the chosen
    // duration does not replace the running end.
    click("awake.addHour");
    EXPECT_EQ(controls.calls.last(), "extend 3600");

    pick("awake.mode", 2);
    EXPECT_EQ(controls.turnedOnMode, AwakeMode::untilTurnedOff);
    EXPECT_EQ(controls.turnedOnDuration, std::nullopt);
    EXPECT_FALSE(shown("awake.duration"));
    // Back to timed: the settings keep no duration now, so the page's last pick is used.
    pick("awake.mode", 0);
    EXPECT_EQ(controls.turnedOnDuration, 86400);
}

// The stored mode drives the picker while it is on. Once it is off, the picker falls back to the
// page's own choice, still "While tasks run" because this test never picked anything.
TEST_F(AwakePageTest, TurnOffSavesOffWithoutAnEndAndShowsThePagesChoiceAgain) {
    controls.current.mode = AwakeMode::untilTurnedOff;
    controls.current.until = 1234;
    controls.current.batteryFloor = 5;
    build();
    EXPECT_EQ(find<MenuPicker>("awake.mode")->currentText(), "Until I turn it off");
    click("awake.turnOff");
    ASSERT_EQ(controls.saved.size(), 1);
    EXPECT_EQ(controls.saved[0].mode, AwakeMode::off);
    // The end time is cleared together with the mode, while the battery floor of 5 passes through
    // the save unchanged.
    EXPECT_EQ(controls.saved[0].until, std::nullopt);
    EXPECT_EQ(controls.saved[0].batteryFloor, 5);
    // Turning off has no call of its own: the page saves settings with the mode off and then asks
    // for an evaluation, which has to come second to see them.
    EXPECT_EQ(controls.calls, QStringList({"save", "evaluate"}));
    EXPECT_EQ(find<MenuPicker>("awake.mode")->currentText(), "While tasks run");
    EXPECT_TRUE(shown("awake.turnOn"));
}

// Goes through the sheet three times: cancelled by button, closed by Escape, then confirmed. The
// first two must leave the call log empty, and the mode and duration picked at the start must
// survive both.
TEST_F(AwakePageTest, SafetySheetCancelChangesNothingAndConfirmStoresAndStarts) {
    controls.current.batteryFloor = 70;
    build();
    pick("awake.mode", 0);
    pick("awake.duration", 1);
    click("awake.turnOn");
    ASSERT_TRUE(page->showingSafety());
    SafetySheet* sheet = page->safetySheet();
    EXPECT_FALSE(sheet->understood());
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    sheet->understoodBox()->click();
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(page->showingSafety());
    EXPECT_TRUE(controls.calls.isEmpty());

    click("awake.turnOn");
    ASSERT_TRUE(page->showingSafety());
    // The sheet is fetched again after each opening, since a pointer from an earlier showing need
    // not still be the current one.
    sheet = page->safetySheet();
    EXPECT_FALSE(sheet->understood()) << "every showing starts unticked";
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(page->showingSafety());
    EXPECT_TRUE(controls.calls.isEmpty());

    click("awake.turnOn");
    sheet = page->safetySheet();
    EXPECT_FALSE(sheet->understood());
    sheet->understoodBox()->click();
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    EXPECT_FALSE(page->showingSafety());
    // The acknowledgement is saved and evaluated before the start, so by the time turnOn is called
    // it is already in the settings.
    EXPECT_EQ(controls.calls, QStringList({"save", "evaluate", "turnOn"}));
    EXPECT_TRUE(controls.saved[0].acknowledgedSafety);
    // The save also brings the limits into range: a stored floor of 70 is cut to the upper limit
    // of 50.
    EXPECT_EQ(controls.saved[0].batteryFloor, 50);
    EXPECT_EQ(controls.turnedOnMode, AwakeMode::timed);
    // 10800 seconds is duration index 1, picked before the first cancel.
    EXPECT_EQ(controls.turnedOnDuration, 10800);
}

TEST_F(AwakePageTest, StatusTextsFollowTheController) {
    struct Row {
        const char* name;
        AwakeMode mode;
        bool holding;
        bool lidClosed;
        std::optional<double> remaining;
        QString title;
        QString subtitle;
        QString remainingText;
    };
    const QString waiting =
        "Waiting for power. Connect a charger to keep your Mac awake with the lid closed.";
    // Title, subtitle and remaining time follow different inputs. "Off, release under way" shows
    // it: the title follows the mode and says off, while the subtitle follows the hold and still
    // says the lid can be closed. 3900 seconds is 3600 plus 300, hence "1 h 5 min", and 30 seconds
    // has no full minute to show.
    const QList<Row> rows = {
        {"off", AwakeMode::off, false, false, {}, "Lid-closed mode is off", {}, {}},
        {"off, release under way",
         AwakeMode::off,
         true,
         false,
         {},
         "Lid-closed mode is off",
         "You can close the lid now.",
         {}},
        {"holding, lid open",
         AwakeMode::untilTurnedOff,
         true,
         false,
         {},
         "On · Your Mac stays awake",
         "You can close the lid now.",
         {}},
        {"holding, lid closed, timed", AwakeMode::timed, true, true, 3900, "On · Your Mac stays awake",
         "Your Mac is working with the lid closed.", "1 h 5 min remaining"},
        {"waiting", AwakeMode::timed, false, false, 30, waiting, {}, "under a minute remaining"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        controls.reset();
        controls.current.mode = row.mode;
        controls.isHolding = row.holding;
        controls.closed = row.lidClosed;
        controls.left = row.remaining;
        // "Starting" acts as a marker: the rows that get it expect other titles, so they would
        // fail if the page copied the controller's title there. Only the timed row without a hold
        // expects that title to be passed through.
        controls.controllerTitle = row.mode == AwakeMode::timed && !row.holding ? waiting : "Starting";
        build();
        EXPECT_EQ(text("awake.status.title"), row.title);
        EXPECT_EQ(shown("awake.status.subtitle"), !row.subtitle.isEmpty());
        EXPECT_EQ(text("awake.status.subtitle"), row.subtitle);
        EXPECT_EQ(shown("awake.status.remaining"), !row.remainingText.isEmpty());
        EXPECT_EQ(text("awake.status.remaining"), row.remainingText);
        // The turn-off button depends on the mode, not on the hold, so it is offered while waiting
        // for power and gone while a release is still under way.
        EXPECT_EQ(shown("awake.turnOff"), row.mode != AwakeMode::off);
        page.reset();
    }
}

// The time left is a plain value in the fake and does not run down by itself. Advancing the clock
// only fires the page's timer, which then has to read the value again, so each step sets both.
TEST_F(AwakePageTest, TheTimeLeftCountsDownWhileThePageIsOpen) {
    controls.current.mode = AwakeMode::timed;
    controls.isHolding = true;
    controls.left = 3900;
    build();
    EXPECT_EQ(text("awake.status.remaining"), "1 h 5 min remaining");
    // Time passes without the controller announcing anything, as it does while a hold runs.
    controls.left = 3839;
    // 3900 minus 61 is 3839 seconds, which is 1 hour and 239 seconds. Minutes are rounded down, so
    // 239 seconds gives 3 and not 4.
    clock.advance(61'000);
    EXPECT_EQ(text("awake.status.remaining"), "1 h 3 min remaining");
    controls.left = 30;
    clock.advance(60'000);
    EXPECT_EQ(text("awake.status.remaining"), "under a minute remaining");
    controls.left.reset();
    // Dropping the value is announced by an update, and the page must then cancel its timer as
    // well as hide the label.
    controls.update();
    EXPECT_FALSE(shown("awake.status.remaining"));
    EXPECT_EQ(clock.pendingTimers(), 0) << "no countdown without a time left";
}

// Values go to the nearest multiple of five: 23 rises to 25 and 12 falls to 10. The rounded value
// is both stored and written back to the slider, so the handle never rests on a number that was
// not saved. Each row must differ from the slider's current value, because setting an equal value
// emits no change.
TEST_F(AwakePageTest, TheBatteryFloorMovesInStepsOfFive) {
    struct Row {
        int dragged;
        double stored;
    };
    build();
    page->setLimitsExpanded(true);
    auto* slider = find<QSlider>("awake.batteryFloor");
    for (const Row row : {Row{23, 25}, Row{12, 10}, Row{47, 45}, Row{33, 35}, Row{50, 50}}) {
        SCOPED_TRACE(row.dragged);
        slider->setValue(row.dragged);
        ASSERT_FALSE(controls.saved.isEmpty());
        EXPECT_EQ(controls.saved.last().batteryFloor, row.stored);
        EXPECT_EQ(slider->value(), int(row.stored));
    }
}

// A stored grace of 12 is shown as it is and is not rounded on loading. The first step up goes to
// the next multiple, 15, rather than 17, and the steps after it run 10, 15, 10.
TEST_F(AwakePageTest, TheGraceStepperShowsNoNumberOfItsOwnTakesNoTypingAndLandsOnStepsOfFive) {
    controls.current.taskGraceMinutes = 12;
    build();
    page->setLimitsExpanded(true);
    auto* stepper = find<QSpinBox>("awake.grace");
    EXPECT_EQ(text("awake.grace.text"), "12 min");
    EXPECT_LT(stepper->width(), 30) << "the minutes show once, in the text beside the arrows";
    stepper->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(stepper, QStringLiteral("25"));
    EXPECT_TRUE(controls.saved.isEmpty()) << "typing neither changes nor stores anything";
    QTest::keyClick(stepper, Qt::Key_Up);
    ASSERT_EQ(controls.saved.size(), 1);
    EXPECT_EQ(controls.saved.last().taskGraceMinutes, 15);
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(controls.saved.last().taskGraceMinutes, 10);
    // The arrows are hit by position: 4 pixels below the top edge for up, and 4 pixels above the
    // bottom edge for down.
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 4));
    EXPECT_EQ(controls.saved.last().taskGraceMinutes, 15);
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, stepper->height() - 4));
    EXPECT_EQ(controls.saved.last().taskGraceMinutes, 10);
    EXPECT_EQ(controls.saved.size(), 4) << "one store per step";
    EXPECT_EQ(text("awake.grace.text"), "10 min");
}

TEST_F(AwakePageTest, ThePageScrollsWithTheThinBarOfTheOtherPages) {
    build();
    // The height is cut from 1200 to 500 so that the page has to work as a scrolling view.
    page->resize(900, 500);
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->verticalScrollBar()->styleSheet().contains(QStringLiteral("add-line:vertical")))
        << "no arrows on the scroll bar";
    EXPECT_FALSE(scroll->widget()->autoFillBackground()) << "the page behind shows through";
    EXPECT_FALSE(scroll->viewport()->autoFillBackground());
}

// Calls the text functions without a page, mainly at their edges. Durations count whole hours, so
// 7199 seconds, one short of two hours, is still "1 hour", and 24 hours turns into "1 day".
TEST(AwakePageTextTest, DurationsExplanationsAndReadings) {
    EXPECT_EQ(AwakePageText::durationLabel(3600), "1 hour");
    EXPECT_EQ(AwakePageText::durationLabel(10800), "3 hours");
    EXPECT_EQ(AwakePageText::durationLabel(28800), "8 hours");
    EXPECT_EQ(AwakePageText::durationLabel(86400), "1 day");
    EXPECT_EQ(AwakePageText::durationLabel(7199), "1 hour");

    EXPECT_EQ(AwakePageText::modeExplanation(AwakeMode::timed, 10),
              "Your Mac returns to normal sleep when the timer ends.");
    EXPECT_EQ(AwakePageText::modeExplanation(AwakeMode::untilTurnedOff, 10),
              "Your Mac stays awake until you turn this off. Battery and temperature limits still apply.");
    EXPECT_EQ(AwakePageText::modeExplanation(AwakeMode::whileTasksRun, 25),
              "Your Mac returns to normal sleep 25 minutes after Claude and Codex finish working.");

    EXPECT_EQ(AwakePageText::batteryText(true, 76, false), "76% · On battery");
    EXPECT_EQ(AwakePageText::batteryText(true, 100, true), "100% · Plugged in");
    // Without a battery the level is ignored even when one is passed, and a battery with no known
    // level gets the same words.
    EXPECT_EQ(AwakePageText::batteryText(false, 76, true), "Power adapter");
    EXPECT_EQ(AwakePageText::batteryText(true, std::nullopt, true), "Power adapter");

    // The value 9 matches none of the named states and checks that an unknown reading still gets a
    // word.
    const std::pair<ThermalState, const char*> heat[] = {{ThermalState::nominal, "Normal"},
                                                         {ThermalState::fair, "Warm"},
                                                         {ThermalState::serious, "Hot"},
                                                         {ThermalState::critical, "Too hot"},
                                                         {static_cast<ThermalState>(9), "Unknown"}};
    for (const auto& [state, words] : heat) {
        EXPECT_EQ(AwakePageText::temperatureText(state), words);
    }
    // A missing lid reading wins over the second argument, which is true here and would otherwise
    // suggest a closed lid.
    EXPECT_EQ(AwakePageText::lidText(std::nullopt, true), "No lid");
    EXPECT_EQ(AwakePageText::lidText(true, true), "Closed");
    EXPECT_EQ(AwakePageText::lidText(false, false), "Open");
    EXPECT_EQ(AwakePageText::assistantsText(true), "Working");
    EXPECT_EQ(AwakePageText::assistantsText(false), "Idle");
    EXPECT_EQ(AwakePageText::graceText(0), "0 min");
}

TEST_F(AwakePageTest, StatusStripShowsReadingsAndColoursHeat) {
    controls.lidReading = std::nullopt;
    controls.battery = false;
    controls.heat = ThermalState::serious;
    controls.busy = true;
    build();
    page->setLimitsExpanded(true);
    EXPECT_EQ(text("awake.lid"), "No lid");
    EXPECT_EQ(text("awake.battery"), "Power adapter");
    EXPECT_EQ(text("awake.temperature"), "Hot");
    EXPECT_EQ(find<ThemedLabel>("awake.temperature")->color(), Theme::Name::danger);
    EXPECT_EQ(text("awake.assistants"), "Working");
    // Going back to a milder state must also reset the colour, so a label once shown in the danger
    // colour does not keep it.
    controls.heat = ThermalState::fair;
    controls.update();
    EXPECT_EQ(find<ThemedLabel>("awake.temperature")->color(), Theme::Name::ink);
}

// Values from the model are shown as they come, even outside the range a user can set. Limits are
// applied only when the user changes something. Without that split, showing a page or syncing it
// could overwrite stored settings.
TEST_F(AwakePageTest, LimitsAreClampedOnUserChangesAndNeverWrittenBackFromTheModel) {
    controls.current.batteryFloor = 5;
    controls.current.taskGraceMinutes = 0;
    build();
    EXPECT_FALSE(shown("awake.batteryFloor"));
    click("awake.limits");
    EXPECT_TRUE(shown("awake.batteryFloor"));
    EXPECT_EQ(text("awake.batteryFloor.text"), "5% battery");
    EXPECT_EQ(text("awake.grace.text"), "0 min");

    // Model changes re-sync every widget and store nothing.
    controls.current.batteryFloor = 90;
    controls.current.onlyOnPower = true;
    controls.current.taskGraceMinutes = 45;
    controls.update();
    EXPECT_TRUE(find<SettingToggle>("awake.onlyOnPower")->isOn());
    EXPECT_EQ(find<QSpinBox>("awake.grace")->value(), 45);
    // Syncing moves the widgets from code, and those changes must not be taken for user input, or
    // each update would trigger a save.
    EXPECT_TRUE(controls.calls.isEmpty());

    find<SettingToggle>("awake.darkenDisplay")->toggle()->click();
    ASSERT_EQ(controls.saved.size(), 1);
    EXPECT_FALSE(controls.saved[0].darkenDisplay);
    // The user touched a different control, but settings are saved as a whole, so the floor of 90
    // is cut to 50 in the same save.
    EXPECT_EQ(controls.saved[0].batteryFloor, 50);
    EXPECT_EQ(controls.calls, QStringList({"save", "evaluate"}));

    auto* slider = find<QSlider>("awake.batteryFloor");
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    // One key press moves the slider a full step, from 50 to 45. The stepper below does the same
    // from 45 to 50.
    EXPECT_EQ(controls.saved.last().batteryFloor, 45);
    find<QSpinBox>("awake.grace")->stepUp();
    EXPECT_EQ(controls.saved.last().taskGraceMinutes, 50);
}

// Each helper state has its own notice: the permission note before registration, the card while
// approval is missing, neither once enabled. The error line is independent of them and shows the
// controller's text even with an enabled helper.
TEST_F(AwakePageTest, HelperNotesCardAndErrorsFollowTheState) {
    controls.helper = HelperState::notRegistered();
    build();
    EXPECT_TRUE(shown("awake.permissionNote"));
    EXPECT_FALSE(shown("awake.helperCard"));
    EXPECT_FALSE(shown("awake.error"));

    controls.helper = HelperState::requiresApproval();
    controls.error = AwakeController::approvalText;
    controls.update();
    EXPECT_FALSE(shown("awake.permissionNote"));
    EXPECT_TRUE(shown("awake.helperCard"));
    EXPECT_EQ(text("awake.error"), *controls.error);

    const QString refusal = "Only the person using this Mac can keep it awake with the lid closed.";
    controls.helper = HelperState::enabled();
    controls.error = refusal;
    controls.update();
    EXPECT_FALSE(shown("awake.helperCard"));
    EXPECT_EQ(text("awake.error"), refusal);
}

// The sentence comes from the failed check, not from the controller's error, which stays empty
// here. The page therefore has to keep it and drop it itself when a new start begins, even though
// that start ends at the missing approval again.
TEST_F(AwakePageTest, AFailedHelperCheckShowsItsSentenceUntilTheNextStart) {
    controls.helper = HelperState::requiresApproval();
    controls.stateAfterInstall = HelperState::requiresApproval();
    controls.refreshFailure = QStringLiteral("The helper did not answer.");
    build();
    click("awake.helper.checkAgain");
    EXPECT_TRUE(shown("awake.error"));
    EXPECT_EQ(text("awake.error"), "The helper did not answer.");
    click("awake.turnOn");
    EXPECT_FALSE(shown("awake.error"));
}

// The state is chosen to bring up optional parts: missing approval shows the helper card, the
// timed mode shows the duration, and the limits are expanded. Hidden controls would not be part of
// a walk by Tab.
TEST_F(AwakePageTest, EveryControlIsNamedAndReachedByTab) {
    controls.helper = HelperState::requiresApproval();
    controls.current.mode = AwakeMode::timed;
    build();
    page->setLimitsExpanded(true);
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(page.get()), "");
}

// Each sheet the page opens is named and walked by Tab, closes on Escape and gives focus back to the button
// it came from.
TEST_F(AwakePageTest, SheetsAreWalkedByTabCloseOnEscapeAndGiveFocusBack) {
    struct SheetRow {
        const char* opener;
        const char* sheet;
    };
    controls.helper = HelperState::requiresApproval();
    build();
    // Keyboard focus inside a window takes effect only while that window is active, so the page is
    // activated before focus is given and checked.
    QApplication::setActiveWindow(page.get());
    for (const SheetRow& row : {SheetRow{"awake.helper.openSettings", "awake.helperGuide"},
                                SheetRow{"awake.turnOn", "awake.safetySheet"}}) {
        SCOPED_TRACE(row.sheet);
        // While approval is missing, "Turn on" stops at the helper and opens no safety sheet, so
        // the second row needs an enabled helper first.
        if (std::string_view(row.sheet) == "awake.safetySheet") {
            controls.helper = HelperState::enabled();
            controls.update();
        }
        auto* opener = find<QAbstractButton>(row.opener);
        opener->setFocus(Qt::TabFocusReason);
        // The sheet is opened with the space bar from the focused button, so that button is where
        // focus has to return after Escape.
        QTest::keyClick(opener, Qt::Key_Space);
        QCoreApplication::processEvents();
        auto* sheet = page->findChild<QDialog*>(QString::fromLatin1(row.sheet));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(AccessibilityWalk::keyboardProblems(sheet), "");
        EXPECT_EQ(AccessibilityWalk::escapeProblems(sheet, opener), "");
        QCoreApplication::processEvents();
    }
}

} // namespace
