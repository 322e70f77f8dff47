/*
 * Checks the inbox that lists pending decisions, using fake sources for the decisions and the
 * commands. The fixture puts two decisions in the fake, one for each of two sessions, and builds
 * the inbox on top. Tests then replace the decisions or choose rows, and read the outcome from the
 * model's signals, the list's geometry, the recorded commands and the accessibility tree.
 */
#include "TolmMac/UI/Sessions/ApprovalsInbox.h"

#include "AccessibilityWalk.h"
#include "SessionsTestData.h"
#include "TolmMac/UI/Components/RowListView.h"
#include "TolmMac/UI/Sessions/ApprovalsInboxModel.h"
#include "testsupport/UI/Sessions/FakeSessionsModels.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tolm {
namespace {

using namespace SessionsTestData;

class ApprovalsInboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        here = session(QStringLiteral("s1"));
        // Differs from the first session in provider and machine, so a test can tell whose
        // decision was picked.
        elsewhere = session(QStringLiteral("s9"), QStringLiteral("Deploy"), QStringLiteral("/srv/app"),
                            AssistantProvider::codex, MacSessionState::busy, QStringLiteral("mac2"));
        fakes.decisions.setPendingDecisions(
            {pending(here, QStringLiteral("d1"), QStringLiteral("Run npm test?")),
             pending(elsewhere, QStringLiteral("d2"), QStringLiteral("Deploy to staging?"))});
        // Created after the decisions are set, so the size hint used on the next line already
        // allows for both rows.
        inbox = std::make_unique<ApprovalsInbox>(fakes.decisions, fakes.commands);
        inbox->resize(268, inbox->sizeHint().height());
    }
    // The rectangle is in viewport coordinates, which is why clicks go to the list's viewport and
    // not to the list.
    QRect rowRect(int row) const { return inbox->list()->visualRect(inbox->model()->index(row)); }

    FakeSessionsModels fakes;
    MacSession here;
    MacSession elsewhere;
    // Declared after `fakes` so that it is destroyed first, while the objects it was built on
    // still exist.
    std::unique_ptr<ApprovalsInbox> inbox;
};

TEST_F(ApprovalsInboxTest, RowsFollowThePendingDecisionsInOrder) {
    ApprovalsInboxModel* model = inbox->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0).data().toString(), QStringLiteral("Run npm test?"));
    EXPECT_EQ(model->index(1).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Codex, Deploy to staging?"));
    // Two rows fill the list at this point, so half its height is one row.
    const int oneRow = inbox->list()->height() / 2;
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    // Rewords d1, repeats d2 and adds d3. That should give one change signal and one insertion,
    // with the unchanged d2 causing neither.
    QList<PendingDecision> next{
        pending(here, QStringLiteral("d1"), QStringLiteral("Run npm test again?")),
        pending(elsewhere, QStringLiteral("d2"), QStringLiteral("Deploy to staging?")),
        pending(elsewhere, QStringLiteral("d3"), QStringLiteral("A third one"))};
    fakes.decisions.setPendingDecisions(next);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(inbox->list()->height(), 3 * oneRow) << "the inbox grows with its rows and never scrolls";
    // Dropping the first two decisions must leave d3 with its own text, not the text of a row that
    // was there before.
    fakes.decisions.setPendingDecisions({next.at(2)});
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0).data().toString(), QStringLiteral("A third one"));
}

TEST_F(ApprovalsInboxTest, ChoosingARowReviewsItsDecisionByClickOrKeyboard) {
    inbox->show();
    QTest::mouseClick(inbox->list()->viewport(), Qt::LeftButton, {}, rowRect(1).center());
    ASSERT_EQ(fakes.commands.reviewed.size(), 1);
    // The second row belongs to the other machine, so its device id has to travel with the
    // decision.
    EXPECT_EQ(fakes.commands.reviewed.first().deviceId, QStringLiteral("mac2"));
    EXPECT_EQ(fakes.commands.reviewed.first().decision.id, QStringLiteral("d2"));
    inbox->list()->setFocus();
    inbox->list()->setCurrentIndex(inbox->model()->index(0));
    // Return and Space each review the current row, which brings the total from one to three.
    // Making the row current must not add a review of its own.
    QTest::keyClick(inbox->list(), Qt::Key_Return);
    QTest::keyClick(inbox->list(), Qt::Key_Space);
    ASSERT_EQ(fakes.commands.reviewed.size(), 3);
    EXPECT_EQ(fakes.commands.reviewed.at(1).decision.id, QStringLiteral("d1"));
    // Choosing a row opens the decision for review and must not answer it.
    EXPECT_TRUE(fakes.commands.answeredNothing());
}

TEST_F(ApprovalsInboxTest, ListAndRowsAreNamedForAssistiveTechnology) {
    inbox->show();
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(inbox.get()), "");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(inbox->list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Waiting for you"));
    // The list may expose more children than its two rows, so the names are collected and searched
    // instead of being compared by position.
    ASSERT_GE(list->childCount(), 2);
    QStringList names;
    for (int child = 0; child < list->childCount(); ++child) {
        names.append(list->child(child)->text(QAccessible::Name));
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Claude, Run npm test?")));
}

} // namespace
} // namespace tolm
