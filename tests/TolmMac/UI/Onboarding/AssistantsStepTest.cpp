/*
 * Checks the onboarding step that tells the user which assistants are ready and how to get the
 * others. The static detail() is tested with a table of install records and their exact sentences.
 * The fixture then builds the real step on a fake flow, where a click on Check Again runs a
 * detection whose result updates the marks and texts. The last test checks that the Return key
 * moves on without starting a detection.
 */
#include "TolmMac/UI/Onboarding/AssistantsStep.h"

#include "OnboardingFixture.h"
#include "TolmMac/UI/Components/SymbolView.h"

#include <QSignalSpy>
#include <QTest>

namespace tolm::testing {
namespace {

// Builds an install record from C strings, where a null pointer means that the part was not found.
AssistantInstall install(AssistantProvider provider, const char* executable, const char* desktopApp = nullptr,
                         const char* bundledIn = nullptr) {
    AssistantInstall made;
    made.provider = provider;
    // The null check matters because QString::fromUtf8(nullptr) gives a null QString, and wrapping
    // that would make the optional look filled.
    const auto text = [](const char* value) {
        return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
    };
    made.executable = text(executable);
    made.desktopApp = text(desktopApp);
    made.bundledIn = text(bundledIn);
    return made;
}

struct DetailRow {
    const char* name;
    AssistantProvider provider;
    // Absent means that detection has no record for this assistant. A record without an executable
    // is a separate input: codexNothing uses one and expects an installation hint too.
    std::optional<AssistantInstall> install;
    const char* sentence;
};

class AssistantDetail : public ::testing::TestWithParam<DetailRow> {};

TEST_P(AssistantDetail, SaysHowTheAssistantRunsOrHowToGetIt) {
    const DetailRow& row = GetParam();
    EXPECT_EQ(AssistantsStep::detail(row.provider, row.install), QString::fromUtf8(row.sentence));
}

using P = AssistantProvider;
// An executable makes the assistant ready, and bundledIn changes the sentence: with "ChatGPT" the
// Codex text credits that app, and without it the text describes the separate tool. For Claude, a
// desktop app without an executable gives a third answer, to open the app once, since installing
// it again would not help.
INSTANTIATE_TEST_SUITE_P(
    Rows, AssistantDetail,
    ::testing::Values(
        DetailRow{"claudeFromTheApp", P::claude,
                  install(P::claude, "/Users/a/Library/Claude/claude", "/Applications/Claude.app",
                          "the Claude app"),
                  "Ready. Tolm uses the Claude Code that the Claude app downloaded, so new sessions appear "
                  "here and on "
                  "your phone."},
        DetailRow{"claudeTool", P::claude, install(P::claude, "/usr/local/bin/claude"),
                  "Ready. Tolm starts Claude with its Tolm channel, so new sessions appear here and on your "
                  "phone."},
        DetailRow{"claudeDesktopOnly", P::claude, install(P::claude, nullptr, "/Applications/Claude.app"),
                  "Open the Claude app once so that it gets Claude Code. Then choose Check Again."},
        DetailRow{"claudeNothing", P::claude, std::nullopt,
                  "Install the Claude app or Claude Code to use it with Tolm. Then choose Check Again."},
        DetailRow{"codexFromAnApp", P::codex,
                  install(P::codex, "/Applications/ChatGPT.app/Contents/Resources/codex", nullptr, "ChatGPT"),
                  "Ready. Tolm uses the Codex that comes with ChatGPT. It can start Codex sessions in your "
                  "projects."},
        DetailRow{"codexTool", P::codex, install(P::codex, "/opt/homebrew/bin/codex"),
                  "Ready. Tolm can start Codex sessions in your projects, even in the background."},
        DetailRow{
            "codexNothing", P::codex, install(P::codex, nullptr),
            "Install ChatGPT or the Codex command-line tool to use it with Tolm. Then choose Check Again."},
        DetailRow{"zudivuvTool", P::quib, install(P::quib, "/usr/local/bin/cursor-agent"),
                  "Ready. Tolm runs Zudivuv through Cursor on this Mac."},
        DetailRow{"zudivuvNothing", P::quib, std::nullopt,
                  "Install Cursor and sign in, then choose Check Again. Tolm runs Zudivuv with Cursor on "
                  "this Mac."}),
    [](const ::testing::TestParamInfo<DetailRow>& info) { return std::string(info.param.name); });

class AssistantsRows : public OnboardingFixture {
protected:
    // Has to run before detail() or mark(), which read the step through the pointer set here.
    AssistantsStep& buildStep() {
        step = std::make_unique<AssistantsStep>(flow);
        step->resize(460, 500);
        step->show();
        return *step;
    }
    // The id is the row's object name part, such as "codex" in "assistants.codex.detail". It must
    // match a built row, because the found label is used directly.
    QString detail(const char* id) const {
        return step->findChild<QLabel*>(QStringLiteral("assistants.%1.detail").arg(QLatin1String(id)))
            ->text();
    }
    QString mark(const char* id) const {
        return step->findChild<SymbolView*>(QStringLiteral("assistants.%1.mark").arg(QLatin1String(id)))
            ->symbol();
    }

    // A member of the derived fixture is destroyed before the base fixture's members, so the step
    // goes away before the flow it refers to.
    std::unique_ptr<AssistantsStep> step;
};

TEST_F(AssistantsRows, NothingFoundShowsThreeHintsAndCheckAgainTurnsAFoundToolReady) {
    buildStep();
    for (const char* id : {"claude", "codex", "quib"}) {
        EXPECT_EQ(mark(id), "minus.circle") << id;
        EXPECT_TRUE(detail(id).startsWith("Install")) << id;
    }
    AssistantInstalls found;
    // Claude has just its desktop app, Codex has an executable and the third assistant has no
    // entry, so a single detection covers three outcomes.
    found.insert(P::claude, install(P::claude, nullptr, "/Applications/Claude.app"));
    found.insert(P::codex, install(P::codex, "/opt/homebrew/bin/codex"));
    // Setting the result does not touch the step; the click below asks for it. The count of one
    // afterwards also shows that building the step ran no detection.
    flow.detected = found;
    QTest::mouseClick(step->findChild<QAbstractButton*>("assistants.checkAgain"), Qt::LeftButton);
    EXPECT_EQ(flow.detections, 1);
    // An app without an executable is not ready, so the mark stays as it was while the sentence
    // changes from installing to opening the app.
    EXPECT_EQ(mark("claude"), "minus.circle");
    EXPECT_EQ(detail("claude"),
              "Open the Claude app once so that it gets Claude Code. Then choose Check Again.");
    EXPECT_EQ(mark("codex"), "checkmark.circle.fill");
    EXPECT_EQ(detail("codex"),
              "Ready. Tolm can start Codex sessions in your projects, even in the background.");
    EXPECT_EQ(mark("quib"), "minus.circle");
}

TEST_F(AssistantsRows, ReturnPressesContinue) {
    buildStep();
    QSignalSpy next(step.get(), &AssistantsStep::next);
    step->activateWindow();
    // Activation is asynchronous in Qt, so the test waits for it and stops if the window never
    // becomes active, before it sends the key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(step.get()));
    // The key goes to the step itself, not to a button, so the step has to pass Return on to its
    // main action.
    QTest::keyClick(step.get(), Qt::Key_Return);
    EXPECT_EQ(next.count(), 1);
    // Return must not have pressed Check Again, the other button on this step.
    EXPECT_EQ(flow.detections, 0);
}

} // namespace
} // namespace tolm::testing
