#include "TolmMac/UI/Chat/TolmComputerTaskView.h"

#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/ManualClock.h"
#include "testsupport/UI/Chat/FakeChatTaskFeeds.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>

using tolm::testing::requireChild;

namespace {

using namespace tolm;
using namespace tolm::testing;
using Status = TolmComputerTaskSnapshot::Status;
using Kind = TolmComputerTaskSnapshot::Item::Kind;

const QString failedRefresh = QStringLiteral("Could not refresh task activity. Use Refresh to try again.");

class TolmComputerTaskViewTest : public ::testing::Test {
protected:
    TolmComputerTaskView& makeCard() { return makeCard(codex); }
    TolmComputerTaskView& makeCard(const TolmComputerTaskReference& reference) {
        card = std::make_unique<TolmComputerTaskView>(reference, feeds, clock, clock);
        card->resize(600, 400);
        card->show();
        return *card;
    }

    template <typename T = QWidget> T* find(const QString& name) const { return requireChild<T>(card, name); }
    bool shown(const QString& name) const {
        QWidget* widget = find(name);
        return widget && widget->isVisibleTo(card.get());
    }
    QString text(const QString& name) const { return find<QLabel>(name)->text(); }
    QAbstractButton* refresh() const { return find<QAbstractButton>(QStringLiteral("chat.task.refresh")); }
    QAbstractButton* expand() const { return find<QAbstractButton>(QStringLiteral("chat.task.expand")); }
    QStringList itemTexts() const {
        QStringList texts;
        for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("chat.task.item.text"))) {
            texts.append(label->text());
        }
        return texts;
    }

    const TolmComputerTaskReference codex = taskReference(QStringLiteral("codex"), QStringLiteral("t1"));
    ManualClock clock;
    FakeChatTaskFeeds feeds;
    std::unique_ptr<TolmComputerTaskView> card;
};

struct FeedRow {
    const char* name;
    std::optional<TolmComputerTaskFeed> feed;
    const char* status;
    // The mark: "spinner", or the symbol and its colour.
    const char* mark;
    Theme::Name markColor;
    bool refreshEnabled;
    // The latest line as rendered text, the waiting line, or neither (empty).
    const char* latest;
    bool waiting;
    bool footer;
};

TolmComputerTaskFeed withError(TolmComputerTaskFeed feed) {
    feed.error = failedRefresh;
    return feed;
}

TolmComputerTaskFeed loading(TolmComputerTaskFeed feed) {
    feed.loading = true;
    return feed;
}

TolmComputerTaskFeed reads(TolmComputerTaskFeed feed, qint64 count) {
    feed.reads = count;
    return feed;
}

TolmComputerTaskFeed needsReview(TolmComputerTaskFeed feed) {
    feed.snapshot->needsReview = true;
    return feed;
}

QList<FeedRow> feedRows(qint64 now) {
    const QList<TolmComputerTaskSnapshot::Item> working = {
        taskItem(QStringLiteral("1"), Kind::status, QStringLiteral("Started")),
        taskItem(QStringLiteral("2"), Kind::output, QStringLiteral("Reading the **failing** test")),
        taskItem(QStringLiteral("3"), Kind::status, QStringLiteral("Still going")),
    };
    TolmComputerTaskSnapshot::Item answer =
        taskItem(QStringLiteral("4"), Kind::output, QStringLiteral("Done."));
    answer.final = true;
    const QList<TolmComputerTaskSnapshot::Item> finished = {
        taskItem(QStringLiteral("3"), Kind::tool, QStringLiteral("Ran the tests")), answer};
    const QList<TolmComputerTaskSnapshot::Item> commandOnly = {
        taskItem(QStringLiteral("5"), Kind::command, QString(), QStringLiteral("make test"))};
    const QList<TolmComputerTaskSnapshot::Item> statusOnly = {
        taskItem(QStringLiteral("6"), Kind::status, QStringLiteral("Queued"))};
    TolmComputerTaskFeed firstCheck;
    firstCheck.loading = true;
    TolmComputerTaskFeed failedFirstCheck;
    failedFirstCheck.error = failedRefresh;
    failedFirstCheck.checkedAt = now;
    failedFirstCheck.reads = 1;
    const auto spinner = Theme::Name::secondary;
    const auto clockColor = Theme::Name::secondary;
    const auto success = Theme::Name::success;
    const char* reading = "Reading the **failing** test";
    return {
        {"absent feed", std::nullopt, "Checking task\u2026", "clock", clockColor, true, "", false, false},
        {"first check", firstCheck, "Checking task\u2026", "spinner", spinner, false, "", false, false},
        {"first check failed", failedFirstCheck, "Activity unavailable", "clock", clockColor, true, "", false,
         false},
        {"working", taskFeed(Status::running, working, now), "Working", "spinner", spinner, true, reading,
         false, true},
        {"working, refreshing", loading(taskFeed(Status::running, working, now)), "Working", "spinner",
         spinner, false, reading, false, true},
        {"running, nothing yet", taskFeed(Status::running, statusOnly, now), "Working", "spinner", spinner,
         true, "", true, true},
        {"paused at the read limit", reads(taskFeed(Status::running, working, now), 120), "Updates paused",
         "clock", clockColor, true, reading, false, true},
        {"disconnected", taskFeed(Status::running, working, now, false), "Disconnected", "clock", clockColor,
         true, reading, false, true},
        {"waiting for review", needsReview(taskFeed(Status::running, working, now)),
         "Waiting for your review", "clock", clockColor, true, reading, false, true},
        {"completed", taskFeed(Status::completed, finished, now), "Completed", "checkmark.circle.fill",
         success, true, "Done.", false, true},
        {"completed, refresh failed", withError(taskFeed(Status::completed, finished, now)),
         "Activity unavailable", "clock", clockColor, true, "Done.", false, true},
        {"completed, refreshing", loading(taskFeed(Status::completed, finished, now)), "Completed",
         "checkmark.circle.fill", success, false, "Done.", false, true},
        {"failed", taskFeed(Status::failed, finished, now), "Failed", "clock", clockColor, true, "Done.",
         false, true},
        {"stopped", taskFeed(Status::interrupted, commandOnly, now), "Stopped", "clock", clockColor, true,
         "make test", false, true},
        {"unconfirmed", taskFeed(Status::unknown, {}, now), "Status unconfirmed", "clock", clockColor, true,
         "", false, true},
        {"finished with nothing to show", taskFeed(Status::completed, statusOnly, now), "Completed",
         "checkmark.circle.fill", success, true, "", false, true},
    };
}

TEST_F(TolmComputerTaskViewTest, HeaderLatestLineAndFooterFollowTheFeed) {
    for (const FeedRow& row : feedRows(clock.nowMilliseconds())) {
        SCOPED_TRACE(row.name);
        feeds.clear();
        if (row.feed) {
            feeds.setFeed(codex, *row.feed);
        }
        makeCard();
        EXPECT_EQ(text(QStringLiteral("chat.task.name")), QStringLiteral("Codex"));
        EXPECT_EQ(text(QStringLiteral("chat.task.status")), QString::fromUtf8(row.status));
        const bool spinning = QLatin1String(row.mark) == QLatin1String("spinner");
        EXPECT_EQ(shown(QStringLiteral("chat.task.spinner")), spinning);
        EXPECT_EQ(shown(QStringLiteral("chat.task.mark")), !spinning);
        if (!spinning) {
            auto* mark = find<SymbolView>(QStringLiteral("chat.task.mark"));
            EXPECT_EQ(mark->symbol(), QLatin1String(row.mark));
            EXPECT_EQ(mark->color(), row.markColor);
        }
        EXPECT_EQ(refresh()->isEnabled(), row.refreshEnabled);

        const bool failed = row.feed && row.feed->error;
        EXPECT_EQ(shown(QStringLiteral("chat.task.error")), failed);
        if (failed) {
            EXPECT_EQ(text(QStringLiteral("chat.task.error")), failedRefresh);
        }
        const QString latest = QString::fromUtf8(row.latest);
        EXPECT_EQ(shown(QStringLiteral("chat.task.latest")), !latest.isEmpty());
        if (!latest.isEmpty()) {
            EXPECT_EQ(find<ChatMessageBody>(QStringLiteral("chat.task.latest"))->text(), latest);
        }
        EXPECT_EQ(shown(QStringLiteral("chat.task.waiting")), row.waiting);
        EXPECT_EQ(shown(QStringLiteral("chat.task.footer")), row.footer);
    }
}

TEST_F(TolmComputerTaskViewTest, WaitingLineNamesTheAssistantByItsDisplayName) {
    const TolmComputerTaskReference quib = taskReference(QStringLiteral("quib"), QStringLiteral("q7"));
    feeds.setFeed(quib, taskFeed(Status::running, {}, clock.nowMilliseconds()));
    makeCard(quib);
    EXPECT_EQ(text(QStringLiteral("chat.task.name")), QStringLiteral("Zudivuv"));
    EXPECT_EQ(text(QStringLiteral("chat.task.waiting")),
              QStringLiteral("Waiting for the first update from Zudivuv."));
}

TEST_F(TolmComputerTaskViewTest, CardFollowsEveryChangeOfItsFeedAndIgnoresOtherTasks) {
    makeCard();
    TolmComputerTaskFeed feed = taskFeed(Status::running, {}, clock.nowMilliseconds());
    feeds.setFeed(codex, loading(feed));
    EXPECT_FALSE(refresh()->isEnabled());
    feed.error = failedRefresh;
    feeds.setFeed(codex, feed);
    EXPECT_TRUE(refresh()->isEnabled());
    EXPECT_EQ(text(QStringLiteral("chat.task.status")), QStringLiteral("Activity unavailable"));
    EXPECT_TRUE(shown(QStringLiteral("chat.task.error")));
    // The next refresh clears the error as it starts.
    feed.error.reset();
    feeds.setFeed(codex, loading(feed));
    EXPECT_FALSE(shown(QStringLiteral("chat.task.error")));

    feeds.setFeed(taskReference(QStringLiteral("codex"), QStringLiteral("other")),
                  taskFeed(Status::completed, {}, clock.nowMilliseconds()));
    EXPECT_EQ(text(QStringLiteral("chat.task.status")), QStringLiteral("Working"));
    feeds.clear();
    EXPECT_EQ(text(QStringLiteral("chat.task.status")), QStringLiteral("Checking task\u2026"));
    EXPECT_FALSE(shown(QStringLiteral("chat.task.footer")));
}

TEST_F(TolmComputerTaskViewTest, CheckTimeShowsOnlyAfterACheckAndStaysCurrentWhileShown) {
    TolmComputerTaskFeed never = taskFeed(Status::running, {}, std::numeric_limits<qint64>::min());
    feeds.setFeed(codex, never);
    makeCard();
    EXPECT_TRUE(shown(QStringLiteral("chat.task.footer")));
    EXPECT_FALSE(shown(QStringLiteral("chat.task.checked")));
    EXPECT_EQ(clock.pendingTimers(), 0);

    feeds.setFeed(codex, taskFeed(Status::running, {}, clock.nowMilliseconds() - 5'000));
    EXPECT_TRUE(shown(QStringLiteral("chat.task.checked")));
    EXPECT_EQ(text(QStringLiteral("chat.task.checkedTime")), QStringLiteral("5 sec"));
    clock.advance(60'000);
    EXPECT_EQ(text(QStringLiteral("chat.task.checkedTime")), QStringLiteral("1 min, 5 sec"));

    card->hide();
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(3'600'000);
    card->show();
    EXPECT_EQ(text(QStringLiteral("chat.task.checkedTime")), QStringLiteral("1 hr, 1 min"));
}

TEST_F(TolmComputerTaskViewTest, ActivityListShowsEveryItemOnRequest) {
    TolmComputerTaskFeed feed =
        taskFeed(Status::running,
                 {
                     taskItem(QStringLiteral("a"), Kind::tool, QStringLiteral("Searched the code")),
                     taskItem(QStringLiteral("b"), Kind::command, QStringLiteral("make test"),
                              QStringLiteral("make test")),
                     taskItem(QStringLiteral("c"), Kind::command, QStringLiteral("2 tests failed"),
                              QStringLiteral("ctest -L ui")),
                     taskItem(QStringLiteral("d"), Kind::output, QString(), std::nullopt, QString()),
                     taskItem(QStringLiteral("e"), Kind::review, QStringLiteral("Approve the change?"),
                              std::nullopt, QStringLiteral("Needs you")),
                 },
                 clock.nowMilliseconds());
    feed.snapshot->truncated = true;
    feeds.setFeed(codex, feed);
    makeCard();
    EXPECT_FALSE(shown(QStringLiteral("chat.task.activity")));
    ASSERT_TRUE(shown(QStringLiteral("chat.task.expand")));
    EXPECT_EQ(expand()->text(), QStringLiteral("Show activity"));

    expand()->click();
    EXPECT_TRUE(card->expanded());
    EXPECT_TRUE(shown(QStringLiteral("chat.task.activity")));
    EXPECT_EQ(expand()->text(), QStringLiteral("Hide activity"));
    EXPECT_EQ(expand()->accessibleName(), QStringLiteral("Hide activity"));
    QStringList titles;
    for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("chat.task.item.title"))) {
        titles.append(label->text());
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Tool"), QStringLiteral("Command"),
                                   QStringLiteral("Command"), QString(), QStringLiteral("Needs you")}));
    EXPECT_EQ(itemTexts(), (QStringList{QStringLiteral("Searched the code"), QStringLiteral("make test"),
                                        QStringLiteral("2 tests failed"), QString(),
                                        QStringLiteral("Approve the change?")}));
    // A command is shown above its text only when it says something else.
    const QList<QLabel*> commands = card->findChildren<QLabel*>(QStringLiteral("chat.task.item.command"));
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.first()->text(), QStringLiteral("ctest -L ui"));
    EXPECT_EQ(commands.first()->parentWidget()->property("itemID").toString(), QStringLiteral("c"));
    EXPECT_TRUE(commands.first()->font().fixedPitch() ||
                commands.first()->font().family() == Fonts::codeFamily());
    EXPECT_TRUE(shown(QStringLiteral("chat.task.truncated")));
    EXPECT_EQ(text(QStringLiteral("chat.task.truncated")), QStringLiteral("Showing recent activity."));

    expand()->click();
    EXPECT_FALSE(card->expanded());
    EXPECT_FALSE(shown(QStringLiteral("chat.task.activity")));
    EXPECT_EQ(expand()->text(), QStringLiteral("Show activity"));
}

TEST_F(TolmComputerTaskViewTest, ExpandedListStaysOpenWhenItsItemsGoAndComeBack) {
    TolmComputerTaskFeed feed =
        taskFeed(Status::running, {taskItem(QStringLiteral("a"), Kind::output, QStringLiteral("First"))},
                 clock.nowMilliseconds());
    feeds.setFeed(codex, feed);
    makeCard();
    expand()->click();
    EXPECT_EQ(itemTexts(), QStringList{QStringLiteral("First")});

    feed.snapshot->items.clear();
    feeds.setFeed(codex, feed);
    EXPECT_FALSE(shown(QStringLiteral("chat.task.expand")));
    EXPECT_TRUE(shown(QStringLiteral("chat.task.activity")));
    EXPECT_TRUE(itemTexts().isEmpty());
    EXPECT_FALSE(shown(QStringLiteral("chat.task.truncated")));

    feed.snapshot->items = {taskItem(QStringLiteral("b"), Kind::output, QStringLiteral("Second")),
                            taskItem(QStringLiteral("c"), Kind::output, QStringLiteral("Third"))};
    feeds.setFeed(codex, feed);
    EXPECT_TRUE(shown(QStringLiteral("chat.task.expand")));
    EXPECT_EQ(expand()->text(), QStringLiteral("Hide activity"));
    EXPECT_EQ(itemTexts(), (QStringList{QStringLiteral("Second"), QStringLiteral("Third")}));
}

TEST_F(TolmComputerTaskViewTest, RefreshNamesThisTaskAndIsOffWhileItRuns) {
    feeds.setFeed(codex, taskFeed(Status::running, {}, clock.nowMilliseconds()));
    makeCard();
    refresh()->click();
    EXPECT_EQ(feeds.calls, QStringList{QStringLiteral("refresh codex:t1")});

    feeds.setFeed(codex, loading(taskFeed(Status::running, {}, clock.nowMilliseconds())));
    QTest::mouseClick(refresh(), Qt::LeftButton);
    EXPECT_EQ(feeds.calls.size(), 1);
}

TEST_F(TolmComputerTaskViewTest, RefreshRunsToItsEndAfterTheCardIsGone) {
    feeds.holdRefreshes = true;
    makeCard();
    refresh()->click();
    card.reset();
    feeds.finishRefreshes();
    EXPECT_EQ(feeds.calls, QStringList{QStringLiteral("refresh codex:t1")});
}

TEST_F(TolmComputerTaskViewTest, ControlsAreNamedAndReachedByTab) {
    feeds.setFeed(codex, taskFeed(Status::running,
                                  {taskItem(QStringLiteral("a"), Kind::output, QStringLiteral("First"))},
                                  clock.nowMilliseconds()));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* start = new QLineEdit;
    layout->addWidget(start);
    auto* first = new TolmComputerTaskView(codex, feeds, clock, clock);
    auto* second = new TolmComputerTaskView(codex, feeds, clock, clock);
    layout->addWidget(first);
    layout->addWidget(second);
    window.resize(600, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    start->setFocus();

    // Two cards of one task carry the same identifier and show the same feed.
    EXPECT_EQ(first->objectName(), QStringLiteral("chat.task.t1"));
    EXPECT_EQ(second->objectName(), QStringLiteral("chat.task.t1"));
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Codex task"));
    EXPECT_EQ(first->accessibleDescription(), QStringLiteral("Working"));
    auto* button = first->findChild<QAbstractButton*>(QStringLiteral("chat.task.refresh"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Refresh task status"));

    QStringList visited;
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        visited.append(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
    }
    EXPECT_EQ(visited, (QStringList{QStringLiteral("Refresh Codex task"), QStringLiteral("Show activity"),
                                    QStringLiteral("Refresh Codex task"), QStringLiteral("Show activity")}));

    // Return on the focused control acts as a click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(second->expanded());
    EXPECT_FALSE(first->expanded());
}

} // namespace
