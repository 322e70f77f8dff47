/*
 * Checks the card that either says calmly that nothing is waiting or counts the waiting decisions
 * and offers the first for review. The fake feed supplies the list of pending decisions, and the
 * fake commands record each review as a line of text. New lists are handed to a card that is
 * already shown, so the tests also cover the change between both looks and the move to the next
 * decision.
 */
#include "TolmMac/UI/Home/HomeApprovalsCard.h"

#include "SessionsTestData.h"
#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/ApprovalReviewButton.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QTest>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using namespace SessionsTestData;

TEST(HomeApprovalsCardTest, NothingWaitingShowsTheCalmLine) {
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    HomeApprovalsCard card(feed, commands);
    card.show();
    EXPECT_TRUE(requireChild<LineLimitedLabel>(&card, QStringLiteral("approvalsCard.empty"))->isVisible());
    EXPECT_EQ(requireChild<LineLimitedLabel>(&card, QStringLiteral("approvalsCard.empty"))->text(),
              QStringLiteral("Nothing is waiting for you. Requests from Claude and Codex appear here."));
    EXPECT_FALSE(requireChild<ThemedLabel>(&card, QStringLiteral("approvalsCard.count"))->isVisible());
    // The labels stay in place and are hidden, but the review button must not exist at all while
    // nothing is waiting.
    EXPECT_EQ(card.findChild<ApprovalReviewButton*>(), nullptr);
    auto* symbol = card.findChild<SymbolView*>(QStringLiteral("approvalsCard.symbol"));
    EXPECT_EQ(symbol->symbol(), QStringLiteral("checkmark.shield"));
    EXPECT_EQ(symbol->color(), Theme::Name::secondary);
}

TEST(HomeApprovalsCardTest, TheCalmLineTakesAtMostTwoLines) {
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    HomeApprovalsCard card(feed, commands);
    // Narrow enough that the sentence can't fit on one line, which puts the limit to work.
    card.setFixedWidth(170);
    card.show();
    QCoreApplication::processEvents();
    auto* line = card.findChild<LineLimitedLabel*>(QStringLiteral("approvalsCard.empty"));
    ASSERT_NE(line, nullptr);
    // Two line spacings plus 2 pixels of slack; a third line would go well past that.
    EXPECT_LE(line->height(), 2 * line->fontMetrics().lineSpacing() + 2);
    // Exactly two, not at most two: a single line would mean that the width had not forced a wrap.
    EXPECT_EQ(line->lines(line->width()).size(), 2);
}

TEST(HomeApprovalsCardTest, ThreeWaitingShowTheCountAndReviewOnlyTheFirst) {
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    HomeApprovalsCard card(feed, commands);
    card.resize(320, 140);
    card.show();
    const MacSession claude = session(QStringLiteral("s1"));
    const MacSession codex = session(QStringLiteral("s2"), QStringLiteral("Deploy"), QStringLiteral("/srv"),
                                     AssistantProvider::codex);
    // Two of the three decisions come from the same session, so the count of 3 is of decisions and
    // not of sessions.
    feed.setPendingDecisions({pending(claude, QStringLiteral("d1"), QStringLiteral("Run npm test?")),
                              pending(codex, QStringLiteral("d2"), QStringLiteral("Deploy?")),
                              pending(claude, QStringLiteral("d3"), QStringLiteral("Delete build/?"))});
    auto* count = card.findChild<ThemedLabel*>(QStringLiteral("approvalsCard.count"));
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("3 waiting"));
    EXPECT_FALSE(requireChild<LineLimitedLabel>(&card, QStringLiteral("approvalsCard.empty"))->isVisible());
    EXPECT_EQ(requireChild<SymbolView>(&card, QStringLiteral("approvalsCard.symbol"))->symbol(),
              QStringLiteral("exclamationmark.shield.fill"));
    // The search covers every review button in the card, so one offered for the second or third
    // decision would show up here.
    const QList<ApprovalReviewButton*> buttons = card.findChildren<ApprovalReviewButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->accessibleName(), QStringLiteral("Review: Run npm test?"));
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    // The recorded path names the device, provider, session and decision, so a review sent to the
    // wrong session would not match.
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("review mac1/claude/s1/d1")});

    // The first decision is answered elsewhere: the button now reviews the next one, by keyboard too.
    feed.setPendingDecisions({pending(codex, QStringLiteral("d2"), QStringLiteral("Deploy?"))});
    // The same label as before, now updated in place from 3 to 1.
    EXPECT_EQ(count->text(), QStringLiteral("1 waiting"));
    // Looked up again by name, so the test holds whether the card keeps its button or builds
    // another.
    auto* next = card.findChild<ApprovalReviewButton*>(QStringLiteral("approvalsCard.review"));
    ASSERT_NE(next, nullptr);
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Space);
    EXPECT_EQ(commands.calls.last(), QStringLiteral("review mac1/codex/s2/d2"));
}

} // namespace
} // namespace tolm
