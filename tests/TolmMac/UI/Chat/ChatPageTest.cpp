/*
 * Drives the chat page with a hand-moved clock and a store whose calls are logged, then checks
 * which calls came and what the page shows. The page tests prepare the store or window where
 * needed, build the page with makePage, and read the log through takeCalls, which also empties it,
 * so a reading covers just the time since the one before. The greeting is tested apart, as a
 * static function of name and hour.
 */
#include "ChatPageFixture.h"
#include "TolmMac/UI/Chat/ChatComposer.h"
#include "TolmMac/UI/Chat/ChatHistorySidebar.h"
#include "TolmMac/UI/Chat/ChatTextButton.h"
#include "TolmMac/UI/Chat/ChatTranscript.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QScrollArea>
#include <QTest>

namespace {

using namespace tolm;
using namespace tolm::testing;
using Flag = ChatPageState::Flag;

const QString threads = QStringLiteral("refreshThreads more=false");
const QString messages = QStringLiteral("refreshMessages older=false");
const QString activity = QStringLiteral("refreshTaskActivity");

// The day is cut at 12 and 18: hour 11 is still morning, 12 and 17 are afternoon, 18 is evening
// and 0 is morning again. The first name is the first word after any leading blanks. A name of
// blanks alone and no name at all both give the welcome line, which carries no time of day.
TEST(ChatPageGreeting, SaysTheTimeOfDayAndTheFirstName) {
    struct Row {
        std::optional<QString> name;
        int hour;
        QString greeting;
    };
    const Row rows[] = {
        {QStringLiteral("Ada Lovelace"), 11, QStringLiteral("Good morning, Ada")},
        {QStringLiteral("Ada Lovelace"), 12, QStringLiteral("Good afternoon, Ada")},
        {QStringLiteral("Ada Lovelace"), 17, QStringLiteral("Good afternoon, Ada")},
        {QStringLiteral("Ada Lovelace"), 18, QStringLiteral("Good evening, Ada")},
        {QStringLiteral("Ada Lovelace"), 0, QStringLiteral("Good morning, Ada")},
        {QStringLiteral("   Grace   Hopper"), 9, QStringLiteral("Good morning, Grace")},
        {QStringLiteral("Tolm user"), 20, QStringLiteral("Good evening, Tolm")},
        {QStringLiteral("   "), 9, QStringLiteral("Welcome to Tolm")},
        {std::nullopt, 9, QStringLiteral("Welcome to Tolm")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TolmChatPageView::greeting(row.name, row.hour), row.greeting)
            << row.name.value_or(QStringLiteral("<none>")).toStdString() << " at " << row.hour;
    }
}

class ChatPageTest : public ChatPageFixture {};

TEST_F(ChatPageTest, FetchesTheListOnceAndTheOpenChatEveryEightSecondsAfterEachFetchEnds) {
    // An inactive window makes no activity checks, so the log holds just the list and message
    // fetches.
    host.setWindowActive(false);
    // Loads stay open until finishLoads, so the test decides when a fetch ends. The messages are
    // asked for only once the list has arrived.
    store.holdLoads = true;
    makePage();
    EXPECT_EQ(takeCalls(), QStringList{threads});
    store.finishLoads();
    EXPECT_EQ(takeCalls(), QStringList{messages});
    // The wait starts when the fetch ends, not when it started.
    clock.advance(30'000);
    EXPECT_TRUE(takeCalls().isEmpty());
    store.finishLoads();
    // 7'999 and then 1 make exactly 8'000 milliseconds since the fetch ended; a timer started
    // together with the fetch would have fired during the 30'000 before.
    clock.advance(7'999);
    EXPECT_TRUE(takeCalls().isEmpty());
    clock.advance(1);
    EXPECT_EQ(takeCalls(), QStringList{messages});
    store.finishLoads();
    clock.advance(8'000);
    EXPECT_EQ(takeCalls(), QStringList{messages});
}

// A new user id restarts with the list and then the messages. If the first user's loop lived on,
// the messages would be fetched twice after 8'000 milliseconds and the comparison would fail.
TEST_F(ChatPageTest, ANewUserStartsTheListAgainAndAClosedPageFetchesNothing) {
    host.setWindowActive(false);
    makePage();
    EXPECT_EQ(takeCalls(), (QStringList{threads, messages}));
    host.setUser(QStringLiteral("user-2"), QStringLiteral("Grace Hopper"));
    EXPECT_EQ(takeCalls(), (QStringList{threads, messages}));
    // Only the new loop goes on.
    clock.advance(8'000);
    EXPECT_EQ(takeCalls(), QStringList{messages});
    // A new name alone does not start over.
    host.setUser(QStringLiteral("user-2"), QStringLiteral("Grace B. Hopper"));
    EXPECT_TRUE(takeCalls().isEmpty());
    page.reset();
    clock.advance(60'000);
    EXPECT_TRUE(takeCalls().isEmpty());
}

TEST_F(ChatPageTest, ChecksTaskActivityEveryFiveSecondsOnlyWhileTheWindowIsActive) {
    host.setWindowActive(false);
    makePage();
    // Counts the activity checks and drops the other calls, because message fetches go into the
    // same log.
    auto checks = [this] { return takeCalls().count(activity); };
    checks();
    clock.advance(5'000);
    EXPECT_EQ(checks(), 0);
    host.setWindowActive(true);
    EXPECT_EQ(checks(), 1);
    clock.advance(5'000);
    EXPECT_EQ(checks(), 1);
    // Another chat checks at once instead of after the rest of the wait.
    clock.advance(2'000);
    // The switch comes 2'000 into a wait and starts a new one. The old wait would have ended 3'000
    // later, where nothing may happen; the next check is due 2'000 after that, 5'000 from the
    // switch.
    store.setSelected(QStringLiteral("chat-2"), QStringLiteral("Other"));
    EXPECT_EQ(checks(), 1);
    clock.advance(3'000);
    EXPECT_EQ(checks(), 0);
    clock.advance(2'000);
    EXPECT_EQ(checks(), 1);
    host.setWindowActive(false);
    clock.advance(20'000);
    EXPECT_EQ(checks(), 0);
}

// Empty means that the history is ready and holds no messages. While it loads, or when loading
// ended without it being ready, the transcript is shown, so a chat with unknown contents is not
// greeted as new. The rows run on one page, so the last one also checks the way back to the
// welcome.
TEST_F(ChatPageTest, ShowsTheWelcomeOnlyForAnEmptyChatWhoseHistoryIsKnown) {
    makePage();
    auto* welcome = find<QScrollArea>(QStringLiteral("home.overview"));
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(page->empty());
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(page->transcript(), nullptr);
    // One composer moves between the two layouts: inside the welcome area for an empty chat,
    // outside it otherwise.
    EXPECT_TRUE(welcome->isAncestorOf(page->composer()));
    EXPECT_EQ(page->greetingLabel()->text(), TolmChatPageView::greeting(QStringLiteral("Ada"), 22));

    struct Row {
        const char* name;
        bool loading;
        bool ready;
        bool withMessage;
        bool empty;
    };
    const Row rows[] = {
        {"loading", true, false, false, false},
        {"history refused", false, false, false, false},
        {"messages", false, true, true, false},
        {"new chat", false, true, false, true},
    };
    for (const Row& row : rows) {
        store.setHistory(row.loading, false, row.ready);
        store.setMessages(row.withMessage ? QList{chatMessage("m1", "user", "Hi")}
                                          : QList<TolmChatMessage>{});
        EXPECT_EQ(page->empty(), row.empty) << row.name;
        EXPECT_EQ(welcome->isVisible(), row.empty) << row.name;
        EXPECT_EQ(page->transcript() != nullptr, !row.empty) << row.name;
        if (!row.empty) {
            EXPECT_TRUE(page->transcript()->isVisible()) << row.name;
            EXPECT_FALSE(welcome->isAncestorOf(page->composer())) << row.name;
        }
    }
}

// Setting the same chat id with a new title must leave following as it was; a different id turns
// it on and clears both drag flags.
TEST_F(ChatPageTest, OpeningAnotherChatFollowsAgainAndForgetsADragInProgress) {
    makePage();
    page->state().set(Flag::followingReply, false);
    page->state().set(Flag::droppingAttachments, true);
    page->state().set(Flag::droppingIntoEditor, true);
    store.setSelected(QStringLiteral("chat-1"), QStringLiteral("Renamed"));
    EXPECT_FALSE(flag(Flag::followingReply));
    store.setSelected(QStringLiteral("chat-2"), QStringLiteral("Other"));
    EXPECT_TRUE(flag(Flag::followingReply));
    EXPECT_FALSE(flag(Flag::droppingAttachments));
    EXPECT_FALSE(flag(Flag::droppingIntoEditor));
}

TEST_F(ChatPageTest, HidingTheHistoryRemovesTheColumnAndItsRule) {
    makePage();
    const int chatWidth = find(QStringLiteral("chatPage.column"))->width();
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("home.toggleChatHistory")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(page->sidebar()->isVisible());
    // The column gains the sidebar's width and 1 more for the rule between them.
    EXPECT_EQ(find(QStringLiteral("chatPage.column"))->width(), chatWidth + ChatHistorySidebar::width + 1);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("home.toggleChatHistory")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(page->sidebar()->isVisible());
    EXPECT_EQ(find(QStringLiteral("chatPage.column"))->width(), chatWidth);
}

TEST_F(ChatPageTest, SendingAndRetryingTurnFollowingBackOn) {
    store.setMessages({chatMessage("m1", "user", "Hi")});
    store.setReply(false, QString(), QStringLiteral("Could not reach Tolm. Check your connection."));
    store.setComposer(true, true);
    makePage();
    auto* retry = find<QAbstractButton>(QStringLiteral("chatComposer.retry"));
    ASSERT_TRUE(retry->isVisible());
    EXPECT_EQ(find<ThemedLabel>(QStringLiteral("chatComposer.error"))->text(),
              QStringLiteral("Could not reach Tolm. Check your connection."));
    takeCalls();

    page->state().set(Flag::followingReply, false);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_TRUE(flag(Flag::followingReply));
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("retry")});

    // Retry has just turned following on, so it is turned off again to show that sending does the
    // same by itself.
    page->state().set(Flag::followingReply, false);
    store.setDraft(QStringLiteral("Once more"));
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("chatComposer.send")), Qt::LeftButton);
    EXPECT_TRUE(flag(Flag::followingReply));
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("send")});
}

} // namespace
