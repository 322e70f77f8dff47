/*
 * Exercises the SignInStep form against a fake sign-in model, from the provider buttons to the
 * emailed code. Input goes in through clicks, keys and the type helper; what the step asks for is
 * read from signIn.calls as plain strings. The model's side is played by setters for code sent,
 * signing in and error, and the open form must follow each of them. The two flags overlap: a sent
 * code locks the address and shows the code field, while a running attempt disables the choices,
 * so several tests depend on the order in which they are set.
 */
#include "TolmMac/UI/Onboarding/SignInStep.h"

#include "OnboardingFixture.h"
#include "testsupport/UI/RequireChild.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace tolm::testing {
namespace {

class SignInForm : public OnboardingFixture {
protected:
    SignInStep& buildStep() {
        step = std::make_unique<SignInStep>(signIn);
        step->resize(360, 600);
        step->show();
        return *step;
    }
    template <typename T = QAbstractButton> T* part(const char* name) const {
        return requireChild<T>(step, QLatin1String(name));
    }
    // This asks whether the part would show if the step does, so the answer does not depend on the
    // window having reached the screen.
    bool shown(const char* name) const { return part<QWidget>(name)->isVisibleTo(step.get()); }
    bool usable(const char* name) const { return part<QWidget>(name)->isEnabled(); }
    void openForm() { QTest::mouseClick(part("signIn.continueWithEmail"), Qt::LeftButton); }
    // Replaces the text directly, without key events, so it needs no focus or active window. The
    // clear comes first because insert adds at the cursor.
    void type(const char* name, const QString& text) {
        auto* field = part<QLineEdit>(name);
        field->clear();
        field->insert(text);
    }

    std::unique_ptr<SignInStep> step;
};

TEST_F(SignInForm, TheEmailFormOpensAndItsCodeButtonNeedsAnAtSign) {
    buildStep();
    EXPECT_TRUE(shown("signIn.continueWithEmail"));
    EXPECT_FALSE(shown("signIn.email"));
    EXPECT_FALSE(shown("signIn.unavailable"));
    openForm();
    EXPECT_FALSE(shown("signIn.continueWithEmail"));
    EXPECT_TRUE(shown("signIn.email"));
    EXPECT_TRUE(shown("signIn.send"));
    EXPECT_FALSE(shown("signIn.code"));
    // An at sign anywhere is enough, even alone. The last row leaves its text in the field, and
    // the send below relies on it.
    const std::pair<const char*, bool> rows[] = {
        {"", false}, {"ada", false}, {"@", true}, {"ada@", true}, {"  Ada@Example.com ", true},
    };
    for (const auto& [address, enabled] : rows) {
        type("signIn.email", QString::fromUtf8(address));
        EXPECT_EQ(usable("signIn.send"), enabled) << address;
    }
    // Return in the address field sends nothing.
    QTest::keyClick(part<QLineEdit>("signIn.email"), Qt::Key_Return);
    EXPECT_TRUE(signIn.calls.isEmpty());
    QTest::mouseClick(part("signIn.send"), Qt::LeftButton);
    // The address goes out as typed: the three spaces are the separator and the two leading ones,
    // and the trailing space is kept too.
    EXPECT_EQ(signIn.calls, QStringList{"send   Ada@Example.com "});
}

TEST_F(SignInForm, SignInNeedsSixNumeralsButReturnAlwaysAsks) {
    buildStep();
    openForm();
    type("signIn.email", "ada@example.com");
    // The address is typed before the code counts as sent, because from then on its field is
    // locked.
    signIn.setEmailCodeSent(true);
    EXPECT_FALSE(usable("signIn.email"));
    // The locked address must not look like the empty field's placeholder.
    const QPalette colors = part<QLineEdit>("signIn.email")->palette();
    // Both colours come from the disabled group, the one a locked field is painted with.
    EXPECT_NE(colors.color(QPalette::Disabled, QPalette::Text),
              colors.color(QPalette::Disabled, QPalette::PlaceholderText));
    EXPECT_FALSE(shown("signIn.send"));
    EXPECT_TRUE(shown("signIn.code"));
    EXPECT_TRUE(shown("signIn.anotherEmail"));
    // Numerals are counted and spaces or dashes ignored: "12-34-56" has six and passes, "12345a"
    // has five and does not. Eleven pass as well, so six is a minimum, and digits of other scripts
    // count.
    const std::pair<const char*, bool> rows[] = {
        {"12345", false},      {"123456", true},  {"123 456", true}, {"12-34-56", true},
        {"12345678901", true}, {"12345a", false}, {"١٢٣٤٥٦", true},
    };
    for (const auto& [code, enabled] : rows) {
        type("signIn.code", QString::fromUtf8(code));
        EXPECT_EQ(usable("signIn.signIn"), enabled) << code;
    }
    type("signIn.code", "12345");
    // Five digits keep the button disabled, yet Return still sends them, so a code that is too
    // short gets an answer from the model.
    QTest::keyClick(part<QLineEdit>("signIn.code"), Qt::Key_Return);
    EXPECT_EQ(signIn.calls, QStringList{"verify ada@example.com 12345"});
    type("signIn.code", "123456");
    QTest::mouseClick(part("signIn.signIn"), Qt::LeftButton);
    EXPECT_EQ(signIn.calls.last(), "verify ada@example.com 123456");
}

TEST_F(SignInForm, UseAnotherEmailEmptiesTheCodeAndKeepsTheAddressAndTheError) {
    buildStep();
    openForm();
    type("signIn.email", "ada@example.com");
    signIn.setEmailCodeSent(true);
    type("signIn.code", "999");
    // The error is set before the click so that the test can tell that going back does not clear
    // it.
    signIn.setSignInError(QStringLiteral("That code didn't match or has expired. Request a new code."));
    QTest::mouseClick(part("signIn.anotherEmail"), Qt::LeftButton);
    // The step itself resets the flag in the model; the test never does.
    EXPECT_FALSE(signIn.emailCodeSent());
    EXPECT_TRUE(part<QLineEdit>("signIn.code")->text().isEmpty());
    EXPECT_EQ(part<QLineEdit>("signIn.email")->text(), "ada@example.com");
    EXPECT_TRUE(usable("signIn.email"));
    EXPECT_TRUE(shown("signIn.send"));
    EXPECT_TRUE(shown("signIn.error"));
    EXPECT_EQ(part<QLabel>("signIn.error")->text(),
              "That code didn't match or has expired. Request a new code.");
}

TEST_F(SignInForm, AFormMadeAfreshWhileACodeWasSentLetsTheAddressBeTypedAgain) {
    // The model still says a code was sent, but a new form holds no address for it. The step
    // withdraws the flag on being made and shown, or the user would face a locked, empty field.
    signIn.setEmailCodeSent(true);
    buildStep();
    EXPECT_FALSE(signIn.emailCodeSent());
    openForm();
    EXPECT_TRUE(usable("signIn.email"));
    EXPECT_TRUE(shown("signIn.send"));
    EXPECT_FALSE(shown("signIn.code"));
}

TEST_F(SignInForm, WhileSigningInEveryChoiceIsDisabledAndProgressShowsInPlaceOfTheError) {
    buildStep();
    openForm();
    type("signIn.email", "ada@example.com");
    signIn.setSignInError(QStringLiteral("Sign-in did not complete. Try again."));
    EXPECT_TRUE(shown("signIn.error"));
    EXPECT_FALSE(shown("signIn.progress"));
    // The error stays in the model during the attempt; the progress line takes its place on
    // screen.
    signIn.setSigningIn(true);
    for (const char* name : {"signIn.apple", "signIn.google", "signIn.email", "signIn.send"}) {
        EXPECT_FALSE(usable(name)) << name;
    }
    EXPECT_TRUE(shown("signIn.progress"));
    EXPECT_FALSE(shown("signIn.error"));
    signIn.setSigningIn(false);
    EXPECT_TRUE(usable("signIn.apple"));
    EXPECT_FALSE(shown("signIn.progress"));
}

TEST_F(SignInForm, TheKeyboardFocusComesBackWhenAnAttemptEnds) {
    buildStep();
    // Qt gives a widget keyboard focus only in the active window, so without this and the wait
    // each hasFocus check would fail.
    QApplication::setActiveWindow(step.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(step.get()));
    openForm();
    auto* email = part<QLineEdit>("signIn.email");
    auto* code = part<QLineEdit>("signIn.code");
    type("signIn.email", "ada@example.com");
    email->setFocus();
    ASSERT_TRUE(email->hasFocus());

    signIn.setSigningIn(true);
    EXPECT_FALSE(email->hasFocus()) << "a disabled field cannot keep it";
    // The code counts as sent while the attempt still runs, so when it ends the address stays
    // locked and the focus cannot go back to where it was.
    signIn.setEmailCodeSent(true);
    signIn.setSigningIn(false);
    EXPECT_TRUE(code->hasFocus()) << "the locked address hands it to the code field";

    type("signIn.code", "123456");
    QTest::keyClick(code, Qt::Key_Return);
    signIn.setSigningIn(true);
    EXPECT_FALSE(code->hasFocus());
    // The error arrives before the attempt ends, and the focus must still return to the code
    // field.
    signIn.setSignInError(QStringLiteral("That code didn't match or has expired. Request a new code."));
    signIn.setSigningIn(false);
    EXPECT_TRUE(code->hasFocus()) << "a failed code can be corrected at once";
    // One backspace takes off the last digit alone, which shows that the cursor is at the end and
    // the text is not selected; with a selection the field would now be empty.
    QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_EQ(code->text(), "12345");
}

TEST_F(SignInForm, ProviderButtonsStartTheBrowserSignIn) {
    buildStep();
    QTest::mouseClick(part("signIn.apple"), Qt::LeftButton);
    QTest::mouseClick(part("signIn.google"), Qt::LeftButton);
    // The whole list is compared, so each click makes exactly one request, in the order of the
    // clicks.
    EXPECT_EQ(signIn.calls, (QStringList{"signIn apple", "signIn google"}));
    EXPECT_EQ(part("signIn.apple")->accessibleName(), "Continue with Apple");
    EXPECT_EQ(part("signIn.google")->accessibleName(), "Continue with Google");
}

TEST_F(SignInForm, ABuildWithoutTheSignInKeySaysSoAndDisablesNothing) {
    // Set before the step is built, so the notice is there from the first showing.
    signIn.configured = false;
    buildStep();
    EXPECT_TRUE(shown("signIn.unavailable"));
    EXPECT_TRUE(usable("signIn.apple"));
    EXPECT_TRUE(usable("signIn.continueWithEmail"));
}

TEST_F(SignInForm, TheLegalLineLinksToTheTermsAndThePrivacyPolicy) {
    buildStep();
    // The raw markup is compared, not the visible text, so the non-breaking spaces that keep each
    // link's words on one line are checked too.
    const QString legal = part<QLabel>("signIn.legal")->text();
    EXPECT_TRUE(legal.contains("href=\"https://tolm.example/terms\"")) << legal.toStdString();
    EXPECT_TRUE(legal.contains("href=\"https://tolm.example/privacy\"")) << legal.toStdString();
    EXPECT_TRUE(legal.contains("Terms&nbsp;of&nbsp;Service"));
    EXPECT_TRUE(legal.contains("Privacy&nbsp;Policy"));
}

} // namespace
} // namespace tolm::testing
