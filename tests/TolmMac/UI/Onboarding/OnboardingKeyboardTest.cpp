/*
 * Runs one accessibility check over every onboarding step and over the whole flow, signed out and
 * signed in. Each StepRow holds a name and a function that builds the widget from the fixture's
 * fakes; the single test calls it, makes the widget large enough and passes it to
 * AccessibilityWalk, where an empty string means no problems. A new step is covered by adding a
 * row to the list at the end.
 */
#include "AccessibilityWalk.h"
#include "OnboardingFixture.h"
#include "TolmMac/UI/Onboarding/AssistantsStep.h"
#include "TolmMac/UI/Onboarding/AwakeStep.h"
#include "TolmMac/UI/Onboarding/ConnectStep.h"
#include "TolmMac/UI/Onboarding/SignInStep.h"
#include "TolmMac/UI/Onboarding/WelcomeStep.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <ostream>

namespace tolm::testing {
namespace {

// Declared early because the row's function takes the fixture, while the fixture's base takes the
// row as its parameter type.
class OnboardingKeyboard;

// The name also becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores, as GoogleTest requires.
struct StepRow {
    const char* name;
    std::function<std::unique_ptr<QWidget>(OnboardingKeyboard&)> build;
    // GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
    // bytes of the row.
    friend void PrintTo(const StepRow& row, std::ostream* out) { *out << row.name; }
};

// The using lines make the protected fakes public, because the builders are free functions and
// lambdas outside the class.
class OnboardingKeyboard : public OnboardingFixture, public ::testing::WithParamInterface<StepRow> {
public:
    using OnboardingFixture::awake;
    using OnboardingFixture::clock;
    using OnboardingFixture::flow;
    using OnboardingFixture::setup;
    using OnboardingFixture::signIn;

    // The whole flow on the step the account leads to.
    std::unique_ptr<QWidget> wholeFlow() {
        // A view of its own rather than the fixture's member, since the caller takes ownership and
        // destroys it before the test ends.
        auto view = std::make_unique<OnboardingView>(OnboardingViewModels{flow, signIn, setup, awake, clock});
        view->resize(1000, 760);
        return view;
    }
};

std::unique_ptr<QWidget> emailForm(OnboardingKeyboard& test) {
    auto step = std::make_unique<SignInStep>(test.signIn);
    step->resize(360, 600);
    step->show();
    // The address form is not open at first, so the step is clicked into that state before it is
    // handed over.
    QTest::mouseClick(step->findChild<QAbstractButton*>(QStringLiteral("signIn.continueWithEmail")),
                      Qt::LeftButton);
    return step;
}

TEST_P(OnboardingKeyboard, EveryControlIsNamedAndTabVisitsEachOnce) {
    std::unique_ptr<QWidget> step = GetParam().build(*this);
    // This grows a step but never shrinks it: the email form goes from 360 by 600 to 460 by 600,
    // and the whole flow keeps its 1000 by 760.
    step->resize(step->size().expandedTo(QSize(460, 600)));
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(step.get()), "");
    // The step goes first and the queued events are handled next, while the fakes it was built on
    // still exist.
    step.reset();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OnboardingKeyboard,
    ::testing::Values(
        StepRow{"welcome", [](OnboardingKeyboard&) { return std::make_unique<WelcomeStep>(); }},
        StepRow{"signIn", [](OnboardingKeyboard& test) { return std::make_unique<SignInStep>(test.signIn); }},
        StepRow{"signInByEmail", emailForm},
        StepRow{
            "connect",
            [](OnboardingKeyboard& test) { return std::make_unique<ConnectStep>(test.flow, test.setup); }},
        StepRow{"assistants",
                [](OnboardingKeyboard& test) { return std::make_unique<AssistantsStep>(test.flow); }},
        StepRow{"lidClosed",
                [](OnboardingKeyboard& test) {
                    return std::make_unique<AwakeStep>(test.flow, test.awake, test.clock);
                }},
        StepRow{"wholeFlowSignedOut", [](OnboardingKeyboard& test) { return test.wholeFlow(); }},
        StepRow{"wholeFlowSignedIn",
                [](OnboardingKeyboard& test) {
                    // The account must be set before the view is built, so that it opens past the
                    // welcome and sign-in steps.
                    test.flow.setSignedIn(true);
                    return test.wholeFlow();
                }}),
    [](const ::testing::TestParamInfo<StepRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolm::testing
