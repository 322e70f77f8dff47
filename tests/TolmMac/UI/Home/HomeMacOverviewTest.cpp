/*
 * Checks the overview page that puts the home cards together: when the setup card appears, how the
 * cards line up and follow each other, and whether the keyboard reaches every control. The page is
 * built once for each test from fakes and then shown, and changes go in through those fakes. Cards
 * are found by object name and judged by visibility and position, so the tests depend on those
 * names.
 */
#include "TolmMac/UI/Home/HomeMacOverview.h"

#include "AccessibilityWalk.h"
#include "HomeTestData.h"
#include "SessionsTestData.h"
#include "TolmMac/UI/Home/SetupCard.h"
#include "testsupport/ManualClock.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using Kind = LinkState::Kind;
using namespace HomeTestData;

class HomeMacOverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        overview = std::make_unique<HomeMacOverview>(
            HomeViewModels{feed, commands, awake, tools, clock, QStringLiteral("/Users/ada")});
        overview->resize(640, 720);
        overview->show();
    }
    // The card is there even when it isn't needed, so visibility is what counts; that works
    // because SetUp has already shown the page.
    bool setupCardShown() const {
        return requireChild<SetupCard>(overview, QStringLiteral("home.setupCard"))->isVisible();
    }

    // All that the view models refer to is declared before the page and so outlives it.
    testing::ManualClock clock;
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    FakeHomeAwake awake;
    testing::FakeAssistantToolsFeed tools;
    std::unique_ptr<HomeMacOverview> overview;
};

TEST_F(HomeMacOverviewTest, SetupCardOnlyWhileTheLinkNeedsTheUserWhateverTheSetupDoes) {
    // Kinds left out of this set, such as connecting or connected, must keep the card hidden.
    const QSet<Kind> needsUser{Kind::notInstalled, Kind::notLinked, Kind::linkedElsewhere, Kind::signInAgain,
                               Kind::stopped};
    // An untouched, a running and a failed setup must all give the same answer for the same link.
    for (const SetupProgress& setup : {SetupProgress{}, running(), failed()}) {
        feed.setSetup(setup);
        for (const NamedLink& named : allLinks()) {
            SCOPED_TRACE(named.name);
            feed.setLink(named.link);
            EXPECT_EQ(HomeMacOverview::showsSetupCard(named.link), needsUser.contains(named.link.kind));
            // The rule was checked on its own above; this shows that the page on screen applied it
            // after the change.
            EXPECT_EQ(setupCardShown(), needsUser.contains(named.link.kind)) << "running " << setup.running;
        }
    }
}

TEST_F(HomeMacOverviewTest, TheSideBySideCardsTitlesLineUp) {
    // The approvals card swaps its calm line for a button when something waits, which could move
    // its title, so both contents are tried.
    for (const auto& pending : {QList<PendingDecision>{},
                                {SessionsTestData::pending(SessionsTestData::session(QStringLiteral("s1")),
                                                           QStringLiteral("d1"))}}) {
        feed.setPendingDecisions(pending);
        QCoreApplication::processEvents();
        // Gives the middle of a title in the page's coordinates, so titles in different cards
        // compare even when their heights differ: 20 high at 100 and 24 high at 98 both give 110.
        const auto top = [this](const char* name) {
            auto* title = overview->findChild<QWidget*>(QLatin1String(name));
            return title->mapTo(overview.get(), QPoint()).y() + title->height() / 2;
        };
        EXPECT_EQ(top("awakeCard.title"), top("approvalsCard.title")) << pending.size() << " waiting";
    }
}

TEST_F(HomeMacOverviewTest, EveryControlIsNamedAndReachedByTabOnce) {
    // Each of these calls fills another card: setup, the assistant row's button, recent sessions
    // and a review. An empty page would leave those controls out of the walk.
    feed.setLink(LinkState::of(Kind::stopped));
    tools.setTools({{AssistantProvider::codex, AssistantToolsStatus::State::notInstalled()}});
    feed.setThisMacSessions({SessionsTestData::session(QStringLiteral("s1"))});
    feed.setPendingDecisions(
        {SessionsTestData::pending(SessionsTestData::session(QStringLiteral("s1")), QStringLiteral("d1"))});
    // The problems come back as text, so a failure prints them.
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(overview.get()), "");
}

TEST_F(HomeMacOverviewTest, AssistantCardsSitBetweenTheCardRowAndTheRecentSessions) {
    tools.setTools({{AssistantProvider::claude, AssistantToolsStatus::State::ready()}});
    QWidget* awakeCard = overview->findChild<QWidget*>(QStringLiteral("home.awakeCard"));
    QWidget* toolsCard = overview->findChild<QWidget*>(QStringLiteral("home.assistantToolsCard"));
    QWidget* zudivuv = overview->findChild<QWidget*>(QStringLiteral("home.zudivuvCard"));
    QWidget* recent = overview->findChild<QWidget*>(QStringLiteral("home.recentSessions"));
    // Both must be showing first, because a hidden widget is given no place in the layout and its
    // position would prove nothing.
    ASSERT_TRUE(toolsCard->isVisible());
    ASSERT_TRUE(zudivuv->isVisible());
    // A card whose last line is 199 and a next one that starts at 200 pass; a shared line fails.
    EXPECT_LT(awakeCard->geometry().bottom(), toolsCard->geometry().top());
    EXPECT_LT(toolsCard->geometry().bottom(), zudivuv->geometry().top());
    EXPECT_LT(zudivuv->geometry().bottom(), recent->geometry().top());
    // An empty report together with a signed-out state must leave neither card on the page.
    tools.setTools({});
    tools.setSignedIn(false);
    EXPECT_FALSE(toolsCard->isVisible());
    EXPECT_FALSE(zudivuv->isVisible());
}

} // namespace
} // namespace tolm
