/*
 * Drives one ConnectStep over the fixture's fake models and checks what it asks of the flow, what
 * it shows and when it lets the user move on. A test puts a link state or a setup progress into
 * setup, builds the step, acts on it with keys or clicks, then reads flow.calls and the next
 * signal. Calls made while the step is being shown land in the same list as calls from clicks, so
 * the list is cleared before the step is built. The fixture leaves the link stopped, a state in
 * which showing the step starts nothing.
 */
#include "TolmMac/UI/Onboarding/ConnectStep.h"

#include "OnboardingFixture.h"
#include "testsupport/UI/RequireChild.h"

#include <QSignalSpy>
#include <QTest>

namespace tolm::testing {
namespace {

using Kind = LinkState::Kind;

class ConnectShowing : public OnboardingFixture {
protected:
    ConnectStep& buildStep() {
        // The new step is built before the assignment destroys the old one, so in a loop both
        // exist for a moment over the same fakes.
        step = std::make_unique<ConnectStep>(flow, setup);
        step->resize(460, 500);
        step->show();
        return *step;
    }
    std::unique_ptr<ConnectStep> step;
};

TEST_F(ConnectShowing, OnlyALinkThatNeedsASetupStartsOneAndOnlyOncePerStep) {
    const std::pair<LinkState, bool> rows[] = {
        {LinkState::of(Kind::unknown), true},
        {LinkState::of(Kind::notInstalled), true},
        {LinkState::of(Kind::notLinked), true},
        {LinkState::of(Kind::linkedElsewhere), true},
        {LinkState::of(Kind::signInAgain), true},
        {LinkState::waitingForApproval(QStringLiteral("042")), false},
        {LinkState::of(Kind::stopped), false},
        {LinkState::of(Kind::connecting), false},
        {LinkState::of(Kind::connected), false},
    };
    for (const auto& [link, starts] : rows) {
        SCOPED_TRACE(int(link.kind));
        flow.calls.clear();
        // The step of the row before is still alive here and the calls are already cleared, so a
        // setup it started on this link change would show up as an extra entry.
        setup.setLink(link);
        buildStep();
        // A second showing must add nothing: a starting row still expects one refresh followed by
        // one startAutomaticSetup, not two of each.
        step->hide();
        step->show();
        const QStringList expected = starts ? QStringList{"refresh", "startAutomaticSetup"} : QStringList();
        EXPECT_EQ(flow.calls, expected);
    }
}

TEST_F(ConnectShowing, TheSubtitleNamesTheAccountsAddressOrTheAccount) {
    EXPECT_EQ(ConnectStep::subtitle(QStringLiteral("ada@example.com")),
              "Linking to ada@example.com. No codes to copy.");
    // An address that is present but empty reads the same as no address, so the sentence is never
    // left with a gap.
    EXPECT_EQ(ConnectStep::subtitle(QString()), "Linking to your account. No codes to copy.");
    EXPECT_EQ(ConnectStep::subtitle(std::nullopt), "Linking to your account. No codes to copy.");
}

TEST_F(ConnectShowing, TryAgainOnlyAfterAFailureAndReturnWaitsForTheConnection) {
    struct Row {
        const char* name;
        bool running;
        std::optional<QString> error;
        const char* title;
    };
    const Row rows[] = {
        {"before any setup", false, std::nullopt, "Connect This Mac"},
        {"running", true, std::nullopt, "Setting up\u2026"},
        {"failed", false,
         QStringLiteral("The connector download could not be verified. Nothing was changed."), "Try again"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        flow.calls.clear();
        SetupProgress progress;
        progress.running = row.running;
        progress.error = row.error;
        setup.setSetup(progress);
        buildStep();
        auto* primary = step->findChild<QAbstractButton*>("connect.primary");
        EXPECT_EQ(primary->text(), QString::fromUtf8(row.title));
        EXPECT_EQ(primary->isEnabled(), !row.running);
        // The spy is made anew for each row, after the step, so its count covers this step's
        // Return, primary click and skip.
        QSignalSpy next(step.get(), &ConnectStep::next);
        step->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(step.get()));
        // Return is no shortcut while the link is stopped: it neither moves on nor presses the
        // primary button.
        QTest::keyClick(step.get(), Qt::Key_Return);
        EXPECT_EQ(next.count(), 0);
        EXPECT_TRUE(flow.calls.isEmpty());
        QTest::mouseClick(primary, Qt::LeftButton);
        // In the running row the button is disabled and swallows the click, so the list stays
        // empty; the other two rows ask once.
        EXPECT_EQ(flow.calls, row.running ? QStringList() : QStringList{"connectThisMac"});
        // Skipping is always possible, also while a setup runs.
        QTest::mouseClick(step->findChild<QAbstractButton*>("connect.skip"), Qt::LeftButton);
        EXPECT_EQ(next.count(), 1);
    }
}

TEST_F(ConnectShowing, ConnectedWhileASetupStillRunsKeepsTheChecklistUntilItEnds) {
    SetupProgress running;
    running.running = true;
    setup.setSetup(running);
    // The link is already connected, but the running setup wins: the primary button stays,
    // disabled, until the progress changes.
    setup.setLink(LinkState::of(Kind::connected));
    buildStep();
    auto* primary = step->findChild<QAbstractButton*>("connect.primary");
    EXPECT_TRUE(primary->isVisibleTo(step.get()));
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_EQ(primary->text(), "Setting up\u2026");
    // A default progress has nothing running, and the step already on screen swaps the button for
    // the connected part without being rebuilt.
    setup.setSetup(SetupProgress());
    EXPECT_FALSE(primary->isVisibleTo(step.get()));
    EXPECT_TRUE(requireChild<QWidget>(step, "connect.connected")->isVisibleTo(step.get()));
    QSignalSpy next(step.get(), &ConnectStep::next);
    step->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(step.get()));
    // The same key that did nothing before the connection now emits next once.
    QTest::keyClick(step.get(), Qt::Key_Return);
    EXPECT_EQ(next.count(), 1);
}

} // namespace
} // namespace tolm::testing
