#include "ConnectorFlowsFixture.h"
#include "TolmMac/UI/Onboarding/OnboardingView.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "TolmMac/Wiring/AppModelPages.h"
#include "TolmMac/Wiring/AppModelShell.h"
#include "testsupport/App/ModelStateWriter.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tolm::testing {
namespace {

using Kind = LinkState::Kind;
using Step = OnboardingView::Step;

// The flow as the window builds it, over the application model against the stand-in and a fake connector.
class OnboardingOverModel : public ConnectorFlowsFixture {
protected:
    OnboardingView& show(AppModel& model) {
        pages = std::make_unique<AppModelPages>(model, clock);
        // The view is made without a parent, so the unique_ptr is its one owner. The cast is
        // unchecked and relies on the pages building an OnboardingView here.
        view.reset(static_cast<OnboardingView*>(pages->onboarding(nullptr)));
        view->resize(1000, 760);
        view->show();
        return *view;
    }
    AppModel& signedOut() {
        AppModel& model = build();
        testing::ModelStateWriter(model).setAccount(AccountState::signedOut());
        return model;
    }

    // The type defaults to a button, the most common target; labels and fields have to name
    // theirs.
    template <typename T = QAbstractButton> T* find(const char* name) const {
        return requireChild<T>(view, QLatin1String(name));
    }
    // Refuses a click that a user could not make. The ASSERT returns from this helper alone, so
    // the test itself goes on after such a failure.
    void click(const char* name) {
        QAbstractButton* button = find(name);
        ASSERT_TRUE(button->isVisibleTo(view.get()) && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Key clicks add to what the field already holds, so a field must be cleared before it is
    // typed into again.
    void type(const char* name, const QString& text) { QTest::keyClicks(find<QLineEdit>(name), text); }
    // A widget that does not exist counts as not showing, which lets tests ask about parts the
    // flow may not have built. isVisibleTo looks at the ancestors up to the view, not at the state
    // of the window.
    bool showing(const char* name) const {
        QWidget* found = view->findChild<QWidget*>(QLatin1String(name));
        return found && found->isVisibleTo(view.get());
    }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }

    // Declared before the view, so that the pages outlive the view they built when the fixture is
    // destroyed.
    std::unique_ptr<AppModelPages> pages;
    std::unique_ptr<OnboardingView> view;
};

TEST_F(OnboardingOverModel, SigningInWithTheEmailedCodeMovesTheFlowToTheConnectStep) {
    AppModel& model = signedOut();
    show(model);
    click("welcome.start");
    click("signIn.continueWithEmail");
    type("signIn.email", "ada@example.com");
    click("signIn.send");
    ASSERT_TRUE(waitUntil([&] { return model.emailCodeSent(); }))
        << model.signInError().value_or("").toStdString();
    // The address is locked once a code is on its way, so the code and the address stay a pair.
    EXPECT_FALSE(find<QLineEdit>("signIn.email")->isEnabled());
    const std::optional<QString> code = stand.auth().lastCode("ada@example.com");
    ASSERT_TRUE(code);
    // A wrong code is refused in the service's words and the code stage stays.
    type("signIn.code", "000000");
    click("signIn.signIn");
    // Waits for the error and for the attempt to be over, so the second try does not start while
    // the first is still running.
    ASSERT_TRUE(waitUntil([&] { return model.signInError().has_value() && !model.signingIn(); }));
    EXPECT_EQ(text("signIn.error"), "That code didn't match or has expired. Request a new code.");
    EXPECT_TRUE(showing("signIn.code"));
    // Without this the real code would be typed after the six zeros and be refused too.
    find<QLineEdit>("signIn.code")->clear();
    type("signIn.code", *code);
    click("signIn.signIn");
    ASSERT_TRUE(waitUntil([&] { return view->currentStep() == Step::connect; }))
        << model.signInError().value_or("").toStdString();
    EXPECT_EQ(model.user()->email, "ada@example.com");
    EXPECT_FALSE(model.emailCodeSent());
    EXPECT_EQ(text("connect.subtitle"), "Linking to ada@example.com. No codes to copy.");
}

TEST_F(OnboardingOverModel, BrowserSignInThroughTheSessionSignsInAndACancelShowsNoError) {
    AppModel& model = signedOut();
    // The session's behaviour is set before the click that starts it: first a cancel, later a
    // redirect that completes.
    webBehaviour = FakeWebAuthSession::Behaviour::cancel;
    show(model);
    click("welcome.start");
    click("signIn.google");
    ASSERT_TRUE(waitUntil([&] { return !model.signingIn(); }));
    EXPECT_FALSE(model.user());
    EXPECT_FALSE(showing("signIn.error"));
    EXPECT_FALSE(showing("signIn.progress"));

    webBehaviour = FakeWebAuthSession::Behaviour::followRedirect;
    // The flow is still on its sign-in step after the cancel, so another provider can be tried in
    // the same view.
    click("signIn.apple");
    ASSERT_TRUE(waitUntil([&] { return view->currentStep() == Step::connect; }))
        << model.signInError().value_or("").toStdString();
    EXPECT_TRUE(model.user().has_value());
}

TEST_F(OnboardingOverModel, TheConnectStepSetsUpOnceFollowsTheStagesAndOffersTryAgainOnlyAfterAFailure) {
    AppModel& model = signedIn();
    // The gate holds the fake install in the middle, so that the running state can be examined for
    // as long as needed before the prepared failure is let through.
    Gate hold;
    fake->hold = &hold;
    fake->installFailure =
        QStringLiteral("The connector download could not be verified. Nothing was changed.");
    // The unknown link is what this test starts from; with a stopped link, as in the next test,
    // the step starts nothing.
    ASSERT_EQ(model.link().kind, Kind::unknown);
    show(model);
    ASSERT_EQ(view->currentStep(), Step::connect);
    ASSERT_TRUE(waitUntil([&] { return model.setup().running; }));
    // No button was clicked yet: showing the step started this install by itself.
    EXPECT_EQ(fake->installCalls, 1);
    EXPECT_EQ(find("connect.primary")->text(), "Setting up\u2026");
    EXPECT_FALSE(find("connect.primary")->isEnabled());
    EXPECT_TRUE(showing("setupChecklist"));
    EXPECT_TRUE(showing("connect.skip"));
    EXPECT_FALSE(showing("connect.continue"));

    hold.open();
    ASSERT_TRUE(waitUntil([&] { return !model.setup().running; }));
    EXPECT_EQ(find("connect.primary")->text(), "Try again");
    EXPECT_TRUE(find("connect.primary")->isEnabled());
    EXPECT_TRUE(showing("setupChecklist.error"));
    EXPECT_EQ(requireChild<QLabel>(find<QWidget>("setupChecklist.error"), "text")->text(),
              *fake->installFailure);

    // Showing the step again in the same view asks nothing more of the model.
    view->hide();
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->installCalls, 1);

    // Takes away the gate and the failure, then prepares the files and the device, so that the
    // retry below can run to a connected link.
    fake->hold = nullptr;
    fake->installFailure.reset();
    writeInstalled();
    writeConfig();
    standInDevice().connected = true;
    click("connect.primary");
    // This condition is the reverse of those given to waitUntil: it says how long to go on, and
    // turns false once the link is connected and the setup is over.
    runTimersWhile([&] { return model.link().kind != Kind::connected || model.setup().running; });
    ASSERT_EQ(model.link().kind, Kind::connected);
    // The total is 2: the automatic install that failed and the one from the click.
    EXPECT_EQ(fake->installCalls, 2);
    EXPECT_TRUE(showing("connect.connected"));
    EXPECT_FALSE(showing("setupChecklist"));
    EXPECT_TRUE(showing("connect.continue"));
    EXPECT_FALSE(showing("connect.primary"));
    click("connect.continue");
    EXPECT_EQ(view->currentStep(), Step::assistants);
}

TEST_F(OnboardingOverModel, AStoppedConnectorIsNotSetUpByTheStepAndItsButtonConnects) {
    AppModel& model = signedIn();
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::stopped));
    model.setAutomaticSetup(user.id, std::nullopt);
    show(model);
    QCoreApplication::processEvents();
    // The events were processed first, so a start that had merely been queued would have been
    // counted.
    EXPECT_EQ(fake->installCalls, 0);
    EXPECT_EQ(find("connect.primary")->text(), "Connect This Mac");
    EXPECT_TRUE(showing("connect.skip"));
    click("connect.skip");
    EXPECT_EQ(view->currentStep(), Step::assistants);
}

TEST_F(OnboardingOverModel, FinishingCompletesOnboardingRegistersTheLoginItemAndOpensHome) {
    AppModel& model = signedIn();
    // A stopped link keeps the connect step from starting a setup, so it can be skipped at once.
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::stopped));
    // Starts on another page, so that ending up on home is the work of finishing the flow.
    model.setPage(AppPage::settings);
    show(model);
    click("connect.skip");
    click("assistants.continue");
    ASSERT_TRUE(waitUntil([&] { return showing("awakeStep.finish"); }));
    click("awakeStep.finish");
    EXPECT_TRUE(model.onboardingComplete());
    EXPECT_FALSE(model.needsOnboarding());
    EXPECT_EQ(model.page(), AppPage::home);
    EXPECT_TRUE(launchAtLogin.isEnabled());
}

TEST_F(OnboardingOverModel, TheWindowShowsANewcomerOnboardingAndTheShellOnceItIsDone) {
    AppModel& model = signedOut();
    // With the splash finished there is nothing over the flow, so it can take clicks from the
    // start.
    model.setLaunchSplashFinished(true);
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::stopped));
    AppModelShell shell(
        model, [](const QUrl&) {}, QStringLiteral("help@tolm.example"));
    AppModelPages windowPages(model, clock);
    RootView root(shell, windowPages, clock, clock);
    root.resize(1100, 760);
    root.show();
    ASSERT_EQ(root.layer(), RootView::Layer::onboarding);
    auto* flow = qobject_cast<OnboardingView*>(root.onboarding());
    ASSERT_NE(flow, nullptr);
    // The flow belongs to the root here and the fixture's view is not set, so the click helper of
    // the other tests cannot be used.
    const auto press = [&](const char* name) {
        auto* button = flow->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_TRUE(button && button->isVisibleTo(flow)) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    press("welcome.start");
    press("signIn.continueWithEmail");
    QTest::keyClicks(flow->findChild<QLineEdit*>("signIn.email"), "grace@example.com");
    press("signIn.send");
    ASSERT_TRUE(waitUntil([&] { return model.emailCodeSent(); }));
    QTest::keyClicks(flow->findChild<QLineEdit*>("signIn.code"), *stand.auth().lastCode("grace@example.com"));
    // Sends the code with the Return key, where the first test uses the button.
    QTest::keyClick(flow->findChild<QLineEdit*>("signIn.code"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return flow->currentStep() == Step::connect; }));
    // The sign-in alone does not end onboarding.
    EXPECT_EQ(root.layer(), RootView::Layer::onboarding);
    // Set again after the sign-in, so that the connect step is left with a stopped link.
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::stopped));
    press("connect.skip");
    press("assistants.continue");
    // Declining the awake step ends onboarding just as finishing it does. The root then drops the
    // flow, so the flow pointer is not used after this.
    press("awakeStep.notNow");
    EXPECT_EQ(root.layer(), RootView::Layer::shell);
    EXPECT_EQ(root.onboarding(), nullptr);
    EXPECT_NE(root.shell(), nullptr);
}

} // namespace
} // namespace tolm::testing
