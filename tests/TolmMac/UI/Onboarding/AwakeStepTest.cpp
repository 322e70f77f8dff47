/*
 * Checks the onboarding step that registers the helper and offers opening at login. The helper's
 * state selects the approval hint and the main button, either the one that turns the helper on or
 * the one that finishes. While shown, the step reads that state again at a fixed interval on a
 * fake clock, so the tests move time by hand and count reads in the fake's call log. Not Now ends
 * the step in any helper state, and Return does so once the helper is enabled.
 */
#include "TolmMac/UI/Onboarding/AwakeStep.h"

#include "OnboardingFixture.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/Switch.h"

#include <QSignalSpy>
#include <QTest>

namespace tolm::testing {
namespace {

class AwakeChoices : public OnboardingFixture {
protected:
    AwakeStep& buildStep() {
        // The new step is built before the assignment destroys the previous one, so two steps
        // exist for a moment when a test calls this in a loop.
        step = std::make_unique<AwakeStep>(flow, awake, clock);
        step->resize(460, 560);
        step->show();
        return *step;
    }
    bool shown(const char* name) const {
        auto* found = step->findChild<QWidget*>(QLatin1String(name));
        // isVisibleTo() asks whether the child would show together with the step, so the answer
        // does not depend on the window itself being shown. A name that matches no child counts as
        // not shown.
        return found && found->isVisibleTo(step.get());
    }
    // Counts over the whole test, since the log is not cleared between steps.
    int statusReads() const { return int(awake.calls.count(QStringLiteral("refreshHelperStatus"))); }

    std::unique_ptr<AwakeStep> step;
};

TEST_F(AwakeChoices, TheHelperStateDecidesTheHintAndThePrimaryButtonAndNoErrorIsShown) {
    struct Row {
        // Goes into the failure trace, not into a test name, so spaces are fine here.
        const char* name;
        HelperState state;
        std::optional<QString> lastError;
        bool hint;
        bool finish;
    };
    const QString refused = QStringLiteral("Tolm could not register its helper. Try again.");
    const QList<Row> rows{
        {"not registered", HelperState::notRegistered(), std::nullopt, false, false},
        {"approval", HelperState::requiresApproval(), std::nullopt, true, false},
        {"unavailable", HelperState::unavailable(HelperState::missingHelperMessage), std::nullopt, false,
         false},
        {"registration failed", HelperState::notRegistered(), refused, false, false},
        {"enabled", HelperState::enabled(), std::nullopt, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The state and the error are set before the step is built, so these checks cover its
        // first rendering and not a later update.
        awake.helper = row.state;
        awake.error = row.lastError;
        buildStep();
        EXPECT_EQ(shown("awakeStep.approvalHint"), row.hint);
        for (const QLabel* label : step->findChildren<QLabel*>()) {
            // findChildren() returns hidden labels as well, and the rule that no error is shown
            // applies to what the user can see.
            if (!label->isVisibleTo(step.get())) {
                continue;
            }
            EXPECT_NE(label->text(), refused);
            EXPECT_NE(label->text(), HelperState::missingHelperMessage);
        }
        EXPECT_EQ(shown("awakeStep.finish"), row.finish);
        // The two main buttons exclude each other: exactly one of them is shown in each row.
        EXPECT_EQ(shown("awakeStep.turnOn"), !row.finish);
        EXPECT_TRUE(shown("awakeStep.notNow"));
    }
}

TEST_F(AwakeChoices, TurnOnHelperRegistersAndTheNextLookTurnsItIntoFinish) {
    awake.helper = HelperState::notRegistered();
    buildStep();
    QTest::mouseClick(step->findChild<QAbstractButton*>("awakeStep.turnOn"), Qt::LeftButton);
    EXPECT_TRUE(awake.calls.contains("installHelper"));
    // In the table above the hint belongs to the approval state alone, so it shows that the click
    // took the helper from unregistered to waiting for the user.
    EXPECT_TRUE(shown("awakeStep.approvalHint"));
    // The user allows the helper in the system's settings; the next look within two seconds sees it.
    awake.helper = HelperState::enabled();
    clock.advance(AwakeStep::pollMilliseconds);
    QCoreApplication::processEvents();
    awake.update();
    EXPECT_FALSE(shown("awakeStep.approvalHint"));
    EXPECT_TRUE(shown("awakeStep.finish"));
}

TEST_F(AwakeChoices, TheHelperIsReadEveryTwoSecondsOnlyWhileShown) {
    buildStep();
    EXPECT_EQ(statusReads(), 1);
    // One millisecond short of the interval there must be no read. The next millisecond completes
    // it and brings the count from 1 to 2.
    clock.advance(AwakeStep::pollMilliseconds - 1);
    EXPECT_EQ(statusReads(), 1);
    clock.advance(1);
    EXPECT_EQ(statusReads(), 2);
    clock.advance(AwakeStep::pollMilliseconds);
    EXPECT_EQ(statusReads(), 3);
    step->hide();
    EXPECT_EQ(clock.pendingTimers(), 0); // a hidden step waits for nothing
    // Three whole intervals pass while the step is hidden, and the count must stay at 3.
    clock.advance(AwakeStep::pollMilliseconds * 3);
    EXPECT_EQ(statusReads(), 3);
    step->show();
    // Showing the step reads at once, giving 4, and starts a full new interval, so the fifth read
    // comes one interval later.
    EXPECT_EQ(statusReads(), 4);
    clock.advance(AwakeStep::pollMilliseconds);
    EXPECT_EQ(statusReads(), 5);
    step.reset();
    // Destroying a step that is still shown must also cancel its timer, or the clock would keep a
    // callback for an object that is gone.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(AwakeChoices, TheOpenAtLoginSwitchStoresTheChoiceAndNotNowEndsInAnyState) {
    awake.helper = HelperState::requiresApproval();
    buildStep();
    auto* toggle = step->findChild<SettingToggle*>("awakeStep.openAtLogin");
    EXPECT_TRUE(toggle->isOn());
    // The first click turns the choice off and the second turns it on again. Checking the flow
    // after both shows that the switch writes in both directions.
    QTest::mouseClick(toggle->toggle(), Qt::LeftButton);
    EXPECT_FALSE(flow.openAtLogin());
    QTest::mouseClick(toggle->toggle(), Qt::LeftButton);
    EXPECT_TRUE(flow.openAtLogin());
    QSignalSpy done(step.get(), &AwakeStep::done);
    QTest::mouseClick(step->findChild<QAbstractButton*>("awakeStep.notNow"), Qt::LeftButton);
    EXPECT_EQ(done.count(), 1);
    // Leaving by Not Now must not register the helper as a side effect.
    EXPECT_FALSE(awake.calls.contains("installHelper"));
}

TEST_F(AwakeChoices, ReturnFinishesOnlyOnceTheHelperIsEnabled) {
    awake.helper = HelperState::notRegistered();
    buildStep();
    QSignalSpy done(step.get(), &AwakeStep::done);
    step->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(step.get()));
    QTest::keyClick(step.get(), Qt::Key_Return);
    EXPECT_EQ(done.count(), 0);
    // Turn On is the main button at this point, and Return must not press it, because registering
    // the helper takes a deliberate click.
    EXPECT_FALSE(awake.calls.contains("installHelper"));
    awake.helper = HelperState::enabled();
    // Publishes the new state without moving the clock, so the same step has to switch over from
    // the notification alone before the second Return.
    awake.update();
    QTest::keyClick(step.get(), Qt::Key_Return);
    EXPECT_EQ(done.count(), 1);
}

} // namespace
} // namespace tolm::testing
