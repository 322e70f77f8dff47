/*
 * Checks which sessions the Home list picks, what its rows and link button do, and what it says
 * when it has nothing to list. The ordering rule is tested on the static recent() with plain data.
 * The widget tests then push sessions and link states through a fake feed and read the user's
 * actions back as strings from the fake commands.
 */
#include "TolmMac/UI/Home/RecentSessions.h"

#include "SessionsTestData.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/RowListView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QTest>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using namespace SessionsTestData;

MacSession made(const char* id, MacSessionState state, bool connected = true) {
    // The id also forms the title, so "busy1" becomes "Session busy1"; the accessible text
    // expected in the row test depends on this.
    MacSession one = session(QLatin1String(id), QStringLiteral("Session %1").arg(QLatin1String(id)));
    one.state = state;
    one.connected = connected;
    return one;
}

QStringList ids(const QList<MacSession>& sessions) {
    QStringList out;
    for (const MacSession& one : sessions) {
        out.append(one.id);
    }
    return out;
}

// Eight sessions, two more than the list may hold, with the states mixed so that the expected
// order cannot come from model order alone.
QList<MacSession> eight() {
    using S = MacSessionState;
    return {made("offline1", S::offline),       made("ready1", S::ready), made("busyGone", S::busy, false),
            made("setup1", S::setup),           made("busy1", S::busy),   made("ready2", S::ready),
            made("readyGone", S::ready, false), made("busy2", S::busy)};
}

TEST(RecentSessionsTest, BusyFirstThenSelectableThenModelOrderSixAtMost) {
    // busyGone precedes busy1 in the model but is not connected, so it follows both connected busy
    // sessions. ready1 and ready2 come next. Of the remaining offline1, setup1 and readyGone, the
    // first in model order takes the sixth place and the other two drop out.
    EXPECT_EQ(ids(RecentSessions::recent(eight())),
              (QStringList{"busy1", "busy2", "busyGone", "ready1", "ready2", "offline1"}));
    EXPECT_TRUE(RecentSessions::recent({}).isEmpty());
}

TEST(RecentSessionsTest, RowsOpenTheirSessionAndSeeAllOpensTheSessionsPage) {
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    RecentSessions recent(feed, commands, QStringLiteral("/Users/ada"));
    recent.resize(480, 400);
    feed.setThisMacSessions(eight());
    recent.show();
    auto* list = recent.findChild<RowListView*>(QStringLiteral("recentSessions.list"));
    ASSERT_EQ(list->model()->rowCount(), 6);
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Claude, Session busy1, Working"));
    EXPECT_FALSE(requireChild<ThemedLabel>(&recent, QStringLiteral("recentSessions.empty"))->isVisible());

    list->setFocus();
    // Row 1 of the sorted list is busy2, while index 1 of the input is ready1, so the recorded
    // command shows that a row opens the session it displays.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("open mac1/claude/busy2")});

    auto* seeAll = recent.findChild<QuietButton*>(QStringLiteral("recentSessions.seeAll"));
    ASSERT_TRUE(seeAll->isVisible());
    QTest::mouseClick(seeAll, Qt::LeftButton);
    EXPECT_EQ(commands.calls.last(), QStringLiteral("page sessions"));
}

TEST(RecentSessionsTest, EmptyListSaysWhySessionsAreMissing) {
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    feed.setLink(LinkState::of(LinkState::Kind::stopped));
    RecentSessions recent(feed, commands, QStringLiteral("/Users/ada"));
    recent.show();
    auto* empty = recent.findChild<ThemedLabel*>(QStringLiteral("recentSessions.empty"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("Sessions appear once this Mac is connected."));
    EXPECT_FALSE(requireChild<QuietButton>(&recent, QStringLiteral("recentSessions.seeAll"))->isVisible());
    EXPECT_FALSE(requireChild<RowListView>(&recent, QStringLiteral("recentSessions.list"))->isVisible());
    // There are still no sessions; just the reason changes, and the label must follow the feed
    // without being rebuilt.
    feed.setLink(LinkState::of(LinkState::Kind::connected));
    EXPECT_EQ(empty->text(), QStringLiteral("Start Claude or Codex in a project and it appears here."));
}

} // namespace
} // namespace tolm
