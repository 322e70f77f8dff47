/*
 * Walks the whole OnboardingView through its five steps and checks that the account state and the
 * buttons together decide which step shows. The view keeps the step reached, and
 * OnboardingView::current turns that and the signed-in flag into the step on screen, so signing
 * out hides progress without losing it. Tests change the fake flow model or click a named button,
 * then compare step, title, indicator and width through expectStep. The last test follows the
 * finish buttons to the order of calls they make on the flow.
 */
#include "OnboardingFixture.h"
#include "TolmMac/UI/Onboarding/AssistantsStep.h"
#include "TolmMac/UI/Onboarding/AwakeStep.h"
#include "TolmMac/UI/Onboarding/ConnectStep.h"
#include "TolmMac/UI/Onboarding/SignInStep.h"
#include "TolmMac/UI/Onboarding/StepIndicator.h"
#include "TolmMac/UI/Onboarding/WelcomeStep.h"

#include <QTest>

namespace tolm::testing {
namespace {

using Step = OnboardingView::Step;

class OnboardingFlow : public OnboardingFixture {
protected:
    // The number counts from one as the user reads it, while the indicator counts from zero: 3
    // expects current() to be 2 and the name "Connect your Mac, step 3 of 5".
    void expectStep(Step step, const QString& title, int number) {
        EXPECT_EQ(view->currentStep(), step);
        EXPECT_EQ(text("onboarding.title"), title);
        auto* indicator = view->findChild<StepIndicator*>();
        EXPECT_EQ(indicator->current(), number - 1);
        EXPECT_EQ(indicator->accessibleName(), QStringLiteral("%1, step %2 of 5").arg(title).arg(number));
        // Sign-in is the one narrower step, so its width limit has to change on the way in and on
        // the way out.
        EXPECT_EQ(view->stepView()->maximumWidth(), step == Step::signIn ? 360 : 460);
    }
    void click(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }
};

TEST_F(OnboardingFlow, ANewcomerGoesFromWelcomeToSignInAndSigningInMovesOnByItself) {
    build();
    expectStep(Step::welcome, "Welcome", 1);
    ASSERT_NE(view->findChild<WelcomeStep*>(), nullptr);
    click("welcome.start");
    expectStep(Step::signIn, "Your account", 2);
    ASSERT_NE(view->findChild<SignInStep*>(), nullptr);
    // No button is pressed here; the change in the model alone carries the open view to the
    // connect step.
    flow.setSignedIn(true);
    expectStep(Step::connect, "Connect your Mac", 3);
    ASSERT_NE(view->findChild<ConnectStep*>(), nullptr);
}

TEST_F(OnboardingFlow, ReturnOnTheWelcomePressesGetStarted) {
    build();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_Return);
    expectStep(Step::signIn, "Your account", 2);
}

TEST_F(OnboardingFlow, ARestoredSignInOpensOnTheConnectStep) {
    // The account is set before the view is built, so the view opens on the connect step and the
    // two earlier steps are never among its children.
    flow.setSignedIn(true);
    build();
    expectStep(Step::connect, "Connect your Mac", 3);
    EXPECT_EQ(view->findChild<WelcomeStep*>(), nullptr);
    EXPECT_EQ(view->findChild<SignInStep*>(), nullptr);
}

TEST_F(OnboardingFlow, SigningOutFallsBackToSignInAndSigningInAgainReturnsToTheStepReached) {
    flow.setSignedIn(true);
    build();
    click("connect.skip");
    expectStep(Step::assistants, "Your assistants", 4);
    // Signing out shows the sign-in step but leaves assistants as the step reached, which is why
    // signing in again skips the connect step.
    flow.setSignedIn(false);
    expectStep(Step::signIn, "Your account", 2);
    flow.setSignedIn(true);
    expectStep(Step::assistants, "Your assistants", 4);
    click("assistants.continue");
    expectStep(Step::awake, "Lid-closed mode", 5);
    ASSERT_NE(view->findChild<AwakeStep*>(), nullptr);
}

TEST_F(OnboardingFlow, SigningOutOnTheWelcomeStaysOnTheWelcome) {
    EXPECT_EQ(OnboardingView::current(Step::welcome, false), Step::welcome);
    // Signed out, every stored step after the welcome maps to sign-in; the welcome alone stays, as
    // it needs no account.
    for (const Step stored : {Step::signIn, Step::connect, Step::assistants, Step::awake}) {
        EXPECT_EQ(OnboardingView::current(stored, false), Step::signIn);
    }
    // Signed in, welcome and sign-in both map forward to connect, while a later step such as awake
    // is kept as it is.
    EXPECT_EQ(OnboardingView::current(Step::welcome, true), Step::connect);
    EXPECT_EQ(OnboardingView::current(Step::signIn, true), Step::connect);
    EXPECT_EQ(OnboardingView::current(Step::awake, true), Step::awake);
}

TEST_F(OnboardingFlow, FinishingAsksForNotificationsRegistersTheLoginItemAndCompletes) {
    struct Row {
        const char* name;
        const char* button;
        bool openAtLogin;
        bool notifications;
        std::optional<QString> loginItemFailure;
        QStringList calls;
        int notices;
    };
    const QString refused = QStringLiteral("The desktop did not accept the login item.");
    // Expected calls are in order. The permission request is left out without a notification
    // centre, the login item when open at login is off, and complete comes last in every row, even
    // after a refused login item.
    const QList<Row> rows{
        {"finish, everything on",
         "awakeStep.finish",
         true,
         true,
         std::nullopt,
         {"requestNotificationPermission", "registerLoginItem", "complete"},
         0},
        {"not now, open at login off",
         "awakeStep.notNow",
         false,
         true,
         std::nullopt,
         {"requestNotificationPermission", "complete"},
         0},
        {"no notification centre",
         "awakeStep.finish",
         true,
         false,
         std::nullopt,
         {"registerLoginItem", "complete"},
         0},
        {"login item refused",
         "awakeStep.finish",
         true,
         true,
         refused,
         {"requestNotificationPermission", "registerLoginItem", "complete"},
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fakes outlive the rows, so calls and notices are emptied and every setting is
        // written again; otherwise a refusal or a notice would leak into the next row.
        flow.calls.clear();
        flow.notices.clear();
        flow.setSignedIn(true);
        flow.setOpenAtLogin(row.openAtLogin);
        flow.notifications = row.notifications;
        flow.loginItemFailure = row.loginItemFailure;
        awake.helper = HelperState::enabled();
        build();
        // The way to the last step passes through connect. With the fixture's stopped link that
        // step makes no calls, so the exact comparison below sees what the finish button caused.
        click("connect.skip");
        click("assistants.continue");
        click(row.button);
        EXPECT_EQ(flow.calls, row.calls);
        // This stops the test on a wrong count, so first() below is not reached on an empty list.
        ASSERT_EQ(flow.notices.size(), row.notices);
        if (row.notices) {
            EXPECT_EQ(flow.notices.first().first, Notice::Tone::warning);
            EXPECT_EQ(flow.notices.first().second, refused);
        }
    }
}

} // namespace
} // namespace tolm::testing
