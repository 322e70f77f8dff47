/*
 * Drives the card of assistant rows through a fake feed and checks what each row then shows. The
 * feed's setters reach the card at once, so tests change the tools, the installs or the running
 * flag and read the widgets straight after; only positions need the event loop. Rows are looked up
 * by provider on each use, because a new report may change which rows there are. Button presses go
 * the other way, into a restart that the feed counts and that a gate can hold open.
 */
#include "TolmMac/UI/Home/AssistantToolsCard.h"

#include "AccessibilityWalk.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/StatePill.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/AssistantToolsRow.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"
#include "testsupport/UI/RequireChild.h"

#include <QTest>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using State = AssistantToolsStatus::State;

// One report row and everything it should put on screen. The dot and the detail sentence have
// separate colors, since they can differ: a failed setup has a danger dot but a warning sentence.
struct RowCase {
    const char* name;
    AssistantToolsStatus row;
    const char* word;
    Theme::Name dot;
    bool pulsing;
    const char* detail;
    Theme::Name detailColor;
    // Empty when the state offers nothing to press; the button is then expected to be hidden and
    // without text.
    const char* button;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for the whole loop.
const QList<RowCase>& rowCases() {
    // A missing install has one row for each provider because the advice differs by provider. The
    // failed row expects its reason back unchanged as the detail, and loading is the one state
    // whose dot pulses.
    static const QList<RowCase> cases{
        {"ready",
         {AssistantProvider::claude, State::ready()},
         "Ready",
         Theme::Name::success,
         false,
         "Tolm tools are on.",
         Theme::Name::secondary,
         ""},
        {"restart",
         {AssistantProvider::claude, State::restartOpenSessions()},
         "Restart open sessions",
         Theme::Name::accent,
         false,
         "New sessions have the tools.",
         Theme::Name::secondary,
         ""},
        {"loading",
         {AssistantProvider::codex, State::loading()},
         "Loading",
         Theme::Name::accent,
         true,
         "Codex loads the tools in a moment.",
         Theme::Name::secondary,
         ""},
        {"claude missing",
         {AssistantProvider::claude, State::notInstalled()},
         "Not installed",
         Theme::Name::tertiary,
         false,
         "Install the Claude app or Claude Code to use Tolm tools.",
         Theme::Name::tertiary,
         "Check again"},
        {"codex missing",
         {AssistantProvider::codex, State::notInstalled()},
         "Not installed",
         Theme::Name::tertiary,
         false,
         "Install ChatGPT or the Codex command-line tool to use Tolm tools.",
         Theme::Name::tertiary,
         "Check again"},
        {"zudivuv missing",
         {AssistantProvider::quib, State::notInstalled()},
         "Not installed",
         Theme::Name::tertiary,
         false,
         "Install Cursor to use Tolm tools.",
         Theme::Name::tertiary,
         "Check again"},
        {"failed",
         {AssistantProvider::codex, State::failed(QStringLiteral("Codex refused the tools: bad toml."))},
         "Not set up",
         Theme::Name::danger,
         false,
         "Codex refused the tools: bad toml.",
         Theme::Name::warning,
         "Try again"},
    };
    return cases;
}

class AssistantToolsCardTest : public ::testing::Test {
protected:
    // The card hides itself inside the page that holds it.
    void SetUp() override {
        // The host has no layout, so the card gets its size by hand or it would keep a default
        // one.
        host.resize(560, 400);
        card = new AssistantToolsCard(feed, &host);
        card->resize(560, 400);
    }
    // Rows that left the card are deleted later; only the card's own list counts.
    AssistantToolsRow* row(AssistantProvider provider) const {
        for (AssistantToolsRow* shown : card->rows()) {
            if (shown->provider() == provider) {
                return shown;
            }
        }
        // Null when the provider has no row in the current report.
        return nullptr;
    }
    // Finds the button even while it is hidden, so callers can check that it is there but not
    // visible.
    static SecondaryButton* button(AssistantToolsRow* row) {
        return row->findChild<SecondaryButton*>(QStringLiteral("button"));
    }
    // A widget counts as visible only when its ancestors are shown too, so this is false until the
    // test shows the host.
    static bool spinning(AssistantToolsRow* row) {
        return requireChild<ActivitySpinner>(row, QStringLiteral("spinner"))->isVisible();
    }

    // Declared before the host on purpose of lifetime: members are destroyed in reverse order, so
    // the host deletes its child card while the feed it was built on still exists.
    testing::FakeAssistantToolsFeed feed;
    QWidget host;
    AssistantToolsCard* card;
};

TEST_F(AssistantToolsCardTest, EachStateShowsItsWordDotSentenceAndButton) {
    host.show();
    for (const RowCase& expected : rowCases()) {
        SCOPED_TRACE(expected.name);
        // Each pass replaces the whole report. Neighboring cases often share a provider, such as
        // ready and then restart for Claude, so this also covers a row that moves from one state
        // to the next.
        feed.setTools({expected.row});
        AssistantToolsRow* shown = row(expected.row.provider);
        ASSERT_NE(shown, nullptr);
        const StatePill::Look pill = requireChild<StatePill>(shown, QStringLiteral("pill"))->currentLook();
        EXPECT_EQ(pill.text, QLatin1String(expected.word));
        EXPECT_EQ(pill.dot, expected.dot);
        EXPECT_EQ(pill.pulsing, expected.pulsing);
        auto* detail = shown->findChild<ThemedLabel*>(QStringLiteral("detail"));
        EXPECT_EQ(detail->text(), QString::fromUtf8(expected.detail));
        EXPECT_EQ(detail->color(), expected.detailColor);
        // The first character tells whether a button is expected: "Check again" starts with a
        // letter, while an empty string starts with its terminator.
        EXPECT_EQ(button(shown)->isVisible(), *expected.button != '\0');
        EXPECT_EQ(button(shown)->text(), QLatin1String(expected.button));
        // Loading shows its progress through the pulsing dot; the spinner is kept for a retry or a
        // running setup.
        EXPECT_FALSE(spinning(shown));
        EXPECT_EQ(shown->accessibleName(),
                  expected.row.appName() + QStringLiteral(", ") + QLatin1String(expected.word));
    }
}

TEST_F(AssistantToolsCardTest, NothingToReportTakesNoRoomAndRowsAreDividedInOrder) {
    host.show();
    // The host is shown, so it is the card that hides itself while the report is empty.
    EXPECT_FALSE(card->isVisible());
    feed.setTools(
        {{AssistantProvider::claude, State::ready()}, {AssistantProvider::codex, State::loading()}});
    EXPECT_TRUE(card->isVisible());
    const QList<AssistantToolsRow*> rows = card->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->provider(), AssistantProvider::claude);
    EXPECT_EQ(rows.at(1)->provider(), AssistantProvider::codex);
    // Two rows need one divider, so none is drawn before the first row or after the last.
    EXPECT_EQ(card->findChildren<Divider*>().size(), 1);
    // Lets pending layout work run; before that the rows and the divider may not have their final
    // positions.
    QCoreApplication::processEvents();
    const QRect divider = requireChild<Divider>(card)->geometry();
    // QRect's bottom is the last line inside the rectangle: a row at 0 with a height of 40 ends at
    // 39, and a divider that starts at 40 follows it without overlap.
    EXPECT_LE(rows.at(0)->geometry().bottom(), divider.top());
    EXPECT_GE(rows.at(1)->geometry().top(), divider.bottom());
    feed.setTools({});
    EXPECT_FALSE(card->isVisible());
}

TEST_F(AssistantToolsCardTest, AToolFoundInsideADesktopAppSaysWhichApp) {
    AssistantInstalls installs;
    // The last string is the wording for the label, which puts "from" in front of it. Codex gets
    // no entry, so its label must stay hidden.
    installs.insert(
        AssistantProvider::claude,
        AssistantInstall{AssistantProvider::claude, QStringLiteral("/Applications/Claude.app/claude"),
                         QStringLiteral("/Applications/Claude.app"), QStringLiteral("the Claude app")});
    feed.setInstalls(installs);
    feed.setTools({{AssistantProvider::claude, State::ready()}, {AssistantProvider::codex, State::ready()}});
    host.show();
    auto* from = row(AssistantProvider::claude)->findChild<ThemedLabel*>(QStringLiteral("from"));
    EXPECT_TRUE(from->isVisible());
    EXPECT_EQ(from->text(), QStringLiteral("from the Claude app"));
    EXPECT_FALSE(
        requireChild<ThemedLabel>(row(AssistantProvider::codex), QStringLiteral("from"))->isVisible());
}

TEST_F(AssistantToolsCardTest, RetryShowsASpinnerUntilTheRestartEndsAndSurvivesANewReport) {
    feed.setTools({{AssistantProvider::claude, State::notInstalled()},
                   {AssistantProvider::codex, State::failed(QStringLiteral("No luck."))}});
    host.show();
    // Closed before the click, so the restart stays unfinished and the waiting row can be
    // examined.
    feed.restartGate.isOpen = false;
    QTest::mouseClick(button(row(AssistantProvider::codex)), Qt::LeftButton);
    EXPECT_EQ(feed.restarts, 1);
    EXPECT_TRUE(spinning(row(AssistantProvider::codex)));
    EXPECT_FALSE(button(row(AssistantProvider::codex))->isVisible());
    // Waiting belongs to the row that was pressed; the other row keeps its button.
    EXPECT_TRUE(button(row(AssistantProvider::claude))->isVisible());

    // The connector rewrote its report meanwhile; the row is the same row and still waits.
    feed.setTools({{AssistantProvider::claude, State::notInstalled()},
                   {AssistantProvider::codex, State::failed(QStringLiteral("Still no luck."))}});
    // The retry is tied to the restart and not to the report, so a new failure text must neither
    // end it nor bring the button back.
    EXPECT_TRUE(row(AssistantProvider::codex)->isRetrying());
    EXPECT_TRUE(spinning(row(AssistantProvider::codex)));

    // Ends the restart at once, without a turn of the event loop, so the next lines can already
    // see the button again.
    feed.restartGate.open();
    EXPECT_FALSE(row(AssistantProvider::codex)->isRetrying());
    EXPECT_TRUE(button(row(AssistantProvider::codex))->isVisible());
    // The report that arrived during the wait started no second restart.
    EXPECT_EQ(feed.restarts, 1);
}

TEST_F(AssistantToolsCardTest, ASetupRunningElsewhereSpinsEveryRowThatHasAButton) {
    feed.setTools({{AssistantProvider::claude, State::ready()},
                   {AssistantProvider::codex, State::failed(QStringLiteral("No luck."))},
                   {AssistantProvider::quib, State::notInstalled()}});
    host.show();
    // No button was pressed here: the flag alone turns buttons into spinners. The ready row has no
    // button and so nothing to replace.
    feed.setSetupRunning(true);
    EXPECT_FALSE(spinning(row(AssistantProvider::claude)));
    for (const AssistantProvider provider : {AssistantProvider::codex, AssistantProvider::quib}) {
        EXPECT_TRUE(spinning(row(provider)));
        EXPECT_FALSE(button(row(provider))->isVisible());
    }
    feed.setSetupRunning(false);
    EXPECT_TRUE(button(row(AssistantProvider::quib))->isVisible());
    // Showing that a setup runs must not start one.
    EXPECT_EQ(feed.restarts, 0);
}

TEST_F(AssistantToolsCardTest, ButtonsAreNamedAndReachedByTab) {
    feed.setTools({{AssistantProvider::claude, State::notInstalled()},
                   {AssistantProvider::codex, State::failed(QStringLiteral("No luck."))}});
    host.show();
    // Joined into one text so that a failure prints which controls lack a name.
    EXPECT_EQ(AccessibilityWalk::namelessFocusable(card).join(QStringLiteral(", ")).toStdString(), "");
    const QList<QWidget*> cycle = AccessibilityWalk::tabCycle(&host);
    EXPECT_TRUE(cycle.contains(button(row(AssistantProvider::claude))));
    EXPECT_TRUE(cycle.contains(button(row(AssistantProvider::codex))));
    button(row(AssistantProvider::claude))->setFocus();
    // Space on the Claude button raises the same counter as a click on the Codex button does in
    // the retry test, so both lead to the feed's restart.
    QTest::keyClick(button(row(AssistantProvider::claude)), Qt::Key_Space);
    EXPECT_EQ(feed.restarts, 1);
}

} // namespace
} // namespace tolm
