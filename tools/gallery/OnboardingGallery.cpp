/*
 * Takes window pictures of the first-run flow, one for each entry in a table of states. An entry
 * first sets the fake models, and where the state lies deeper in the flow it then clicks and types
 * its way there through the built view. Both steps are wrapped into a WindowShot, whose set
 * function prepares the models and whose arrange function does the walking. Models merely refers
 * to the window's own fakes, so changes made during a walk reach the view that is already built.
 */
#include "OnboardingGallery.h"

#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Onboarding/OnboardingView.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "WindowShot.h"
#include "testsupport/UI/Awake/FakeAwakeControls.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/Onboarding/FakeOnboardingModel.h"
#include "testsupport/UI/Onboarding/FakeSignInModel.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>

namespace tolm::gallery {

namespace {

using Kind = LinkState::Kind;
using Stage = ConnectorSetupStage;

// Every model the flow reads, set by hand: the window's own.
struct Models {
    FakeOnboardingModel& flow;
    FakeSignInModel& signIn;
    FakeHomeFeed& setup;
    FakeAwakeControls& awake;
};

// The first function is called for each state and must be set. The second may be empty, for states
// the flow shows without any clicks.
struct State {
    const char* name;
    // Sets the models before the flow is built.
    std::function<void(Models&)> before;
    // Walks the built flow to the state, as a person would.
    std::function<void(OnboardingView&, Models&)> walk;
};

// Finds the button by object name. A name that matches nothing is passed over silently, and a
// disabled button ignores the click, so a renamed control shows up as a picture of the wrong page
// rather than as an error.
void press(OnboardingView& view, const char* name) {
    if (auto* button = view.findChild<QAbstractButton*>(QLatin1String(name))) {
        button->click();
    }
}

// Sets the text from code, which emits textChanged but not textEdited. As with press, an unknown
// name does nothing.
void fill(OnboardingView& view, const char* name, const QString& text) {
    if (auto* field = view.findChild<QLineEdit*>(QLatin1String(name))) {
        field->setText(text);
    }
}

// The flow and the setup feed each hold their own idea of the user, so both have to be changed
// together, here and in signedIn.
void signedOut(Models& models) {
    models.flow.setSignedIn(false);
    models.setup.setUser(false, std::nullopt);
}

void signedIn(Models& models) {
    models.flow.setSignedIn(true);
    models.setup.setUser(true, QStringLiteral("ada@example.com"));
}

// Four stages are reached and the fifth is under way, with no error set.
SetupProgress running() {
    SetupProgress setup;
    setup.running = true;
    setup.reached = {Stage::download, Stage::inspect, Stage::verifyPackage, Stage::install};
    setup.current = Stage::findAssistants;
    return setup;
}

// Covers three cases in one list: Claude with a desktop app, Codex with an executable alone, and a
// third provider that is present in the map but has no paths.
AssistantInstalls someAssistants() {
    AssistantInstalls installs;
    AssistantInstall claude;
    claude.provider = AssistantProvider::claude;
    claude.executable = QStringLiteral("/Users/ada/Library/Application Support/Claude/claude-code/claude");
    claude.desktopApp = QStringLiteral("/Applications/Claude.app");
    claude.bundledIn = QStringLiteral("the Claude app");
    installs.insert(AssistantProvider::claude, claude);
    AssistantInstall codex;
    codex.provider = AssistantProvider::codex;
    codex.executable = QStringLiteral("/opt/homebrew/bin/codex");
    installs.insert(AssistantProvider::codex, codex);
    installs.insert(AssistantProvider::quib, AssistantInstall{AssistantProvider::quib, {}, {}, {}});
    return installs;
}

// Expects the flow to stand on the connect page, which is why the states using it sign in first
// and set the link to stopped.
void toAssistants(OnboardingView& view, Models&) {
    press(view, "connect.skip");
}

// Goes through the assistants page, so a change to that step's button name affects the awake
// states too.
void toAwake(OnboardingView& view, Models& models) {
    toAssistants(view, models);
    press(view, "assistants.continue");
}

} // namespace

bool renderOnboardingSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    const QList<State> states = {
        {"welcome", signedOut, {}},
        {"sign-in", signedOut, [](OnboardingView& view, Models&) { press(view, "welcome.start"); }},
        {"sign-in-code", signedOut,
         [](OnboardingView& view, Models& models) {
             press(view, "welcome.start");
             press(view, "signIn.continueWithEmail");
             fill(view, "signIn.email", QStringLiteral("ada@example.com"));
             // Takes the place of a code really being sent. It comes between the two fields, so
             // that the code is typed after the model has moved on, and the error follows once
             // both are filled.
             models.signIn.setEmailCodeSent(true);
             fill(view, "signIn.code", QStringLiteral("4815"));
             models.signIn.setSignInError(
                 QStringLiteral("That code didn't match or has expired. Request a new code."));
         }},
        {"sign-in-waiting",
         [](Models& models) {
             signedOut(models);
             models.signIn.configured = false;
         },
         [](OnboardingView& view, Models& models) {
             press(view, "welcome.start");
             // Set after the click, so the flow is already past the welcome page when the waiting
             // begins.
             models.signIn.setSigningIn(true);
         }},
        {"connect-running",
         [](Models& models) {
             signedIn(models);
             models.setup.setLink(LinkState::of(Kind::notInstalled));
             models.setup.setSetup(running());
         },
         {}},
        {"connect-failed",
         [](Models& models) {
             signedIn(models);
             models.setup.setLink(LinkState::of(Kind::notInstalled));
             SetupProgress setup;
             // The reached stages end just before the current one, so the error is tied to
             // verifyPackage; running is left at its default.
             setup.reached = {Stage::download, Stage::inspect};
             setup.current = Stage::verifyPackage;
             setup.error =
                 QStringLiteral("The connector download could not be verified. Nothing was changed.");
             models.setup.setSetup(setup);
         },
         {}},
        {"connect-connected",
         [](Models& models) {
             signedIn(models);
             models.setup.setLink(LinkState::of(Kind::connected));
         },
         {}},
        {"assistants",
         [](Models& models) {
             signedIn(models);
             models.setup.setLink(LinkState::of(Kind::stopped));
             models.flow.setInstalls(someAssistants());
         },
         toAssistants},
        {"awake-approval",
         [](Models& models) {
             signedIn(models);
             models.setup.setLink(LinkState::of(Kind::stopped));
             models.awake.helper = HelperState::requiresApproval();
         },
         toAwake},
        {"awake-failed",
         [](Models& models) {
             signedIn(models);
             models.setup.setLink(LinkState::of(Kind::stopped));
             models.awake.helper = HelperState::unavailable(HelperState::missingHelperMessage);
         },
         toAwake},
        {"awake-enabled",
         [](Models& models) {
             signedIn(models);
             models.setup.setLink(LinkState::of(Kind::stopped));
             models.awake.helper = HelperState::enabled();
             models.flow.setOpenAtLogin(false);
         },
         toAwake},
    };
    QList<NamedShot> shots;
    for (const State& state : states) {
        WindowShot shot;
        // Captures the entry by reference, as the walk below does. The list of states is a local
        // that lives until saveWindows has returned, so the shots must not be kept beyond this
        // function.
        shot.set = [&state](FakeShellModel& model, FakeShellPages& pages) {
            // Has to come before the entry's own function, or the reset would wipe the helper
            // state that the awake entries set.
            pages.awake.reset();
            Models models{pages.onboardingFlow, pages.signIn, pages.setup, pages.awake};
            state.before(models);
            // The window shows the first-run flow until it is done, to a signed-in user or to nobody.
            model.setNeedsOnboarding(true);
            // Read after the entry has run, because that is where the sign-in state is decided. A
            // signed-in entry keeps the shell's existing user.
            if (!pages.onboardingFlow.signedIn()) {
                model.setUser(std::nullopt);
            }
        };
        // Calling an empty std::function throws, so entries without a walk get no arrange step at
        // all.
        if (state.walk) {
            shot.arrange = [&state](MainWindow& window, FakeShellPages& pages) {
                // The view is looked up when the step runs, since the window does not exist yet
                // while this list is being built. Without such a view the walk is skipped and the
                // window stays as it is.
                auto* view = window.findChild<OnboardingView*>();
                Models models{pages.onboardingFlow, pages.signIn, pages.setup, pages.awake};
                if (view != nullptr) {
                    state.walk(*view, models);
                }
            };
        }
        shots.append(NamedShot{state.name, shot});
    }
    return saveWindows(QStringLiteral("onboarding"), shots, folder, lookName, log);
}

} // namespace tolm::gallery
