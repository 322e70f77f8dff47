/*
 * Checks the parts around the transcript: the header, the history sidebar with its list, and the
 * connection controls with their popovers. The tests set the fake models by hand or act on the
 * page with clicks, keys and accessibility actions, then compare what the page shows, its state
 * flags and the calls recorded by the store. That record keeps growing until takeCalls empties it,
 * so a test that compares it exactly clears it first. The store records a select without opening
 * the chat, so a test that needs the new selection sets it itself.
 */
#include "ChatPageFixture.h"
#include "TolmMac/UI/Chat/ChatConnectionControls.h"
#include "TolmMac/UI/Chat/ChatControlButton.h"
#include "TolmMac/UI/Chat/ChatHeader.h"
#include "TolmMac/UI/Chat/ChatHistoryButton.h"
#include "TolmMac/UI/Chat/ChatHistoryList.h"
#include "TolmMac/UI/Chat/ChatHistoryListModel.h"
#include "TolmMac/UI/Chat/ChatHistorySidebar.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatMacStatusButton.h"
#include "TolmMac/UI/Chat/ChatSearchRow.h"
#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/ConnectionPill.h"
#include "testsupport/RunTask.h"
#include "testsupport/UI/RequireChild.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using tolm::testing::requireChild;

namespace {

using namespace tolm;
using namespace tolm::testing;
using Flag = ChatPageState::Flag;

class ChatPageSectionsTest : public ChatPageFixture {
protected:
    void SetUp() override {
        host.setWindowActive(false);
        // c1 is pinned, c2 is plain and c3 has no title, which covers the row forms the tests look
        // at. Building the page is left to the test, so that it can set the models before the page
        // first appears.
        store.setThreads({chatThread("c1", "Alpha", true), chatThread("c2", "Beta"), chatThread("c3", "")});
    }
    void conversation() {
        store.setMessages({chatMessage("m1", "user", "Hi"), chatMessage("m2", "assistant", "Hello")});
    }
    ChatHeader* header() const { return page->header(); }
    ChatHistorySidebar* sidebar() const { return page->sidebar(); }
    // The chat rows of the history, as they are shown, clicked and heard.
    int rowCount() const { return sidebar()->rowModel()->rowCount(); }
    // Rows have no widgets of their own, so their title, pin and open mark are read from the model
    // by role.
    QVariant row(int row, int role) const { return sidebar()->rowModel()->index(row).data(role); }
    QString rowTitle(int index) const { return row(index, Qt::DisplayRole).toString(); }
    bool rowPinned(int index) const { return row(index, ChatHistoryListModel::pinnedRole).toBool(); }
    bool rowOpen(int index) const { return row(index, ChatHistoryListModel::openRole).toBool(); }
    bool rowEnabled(int index) const {
        return sidebar()->rowModel()->flags(sidebar()->rowModel()->index(index)) & Qt::ItemIsEnabled;
    }
    QAccessibleInterface* rowAccessible(int index) const {
        // The list's accessible children are counted like its rows, so child 0 is the first chat.
        return QAccessible::queryAccessibleInterface(sidebar()->rows())->child(index);
    }
    void clickRow(int index) const {
        ChatHistoryList* list = sidebar()->rows();
        // An item view takes mouse events on its viewport, and visualRect is in the viewport's
        // coordinates. The row must be scrolled into view for its centre to be hit.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(sidebar()->rowModel()->index(index)).center());
    }
    ChatConnectionControls* controls() const { return page->connectionControls(); }
};

TEST_F(ChatPageSectionsTest, HistoryToggleShowsTheHeadersOwnNewChatAndSearchWhileTheHistoryIsHidden) {
    makePage();
    ChatControlButton* toggle = header()->historyToggle();
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Hide chat history"));
    EXPECT_FALSE(header()->newChatButton()->isVisible());
    EXPECT_FALSE(header()->searchButton()->isVisible());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(flag(Flag::showingHistory));
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Show chat history"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show chat history"));
    EXPECT_TRUE(header()->newChatButton()->isVisible());
    EXPECT_EQ(header()->newChatButton()->toolTip(), QStringLiteral("New chat · ⌘N"));
    EXPECT_TRUE(header()->searchButton()->isVisible());

    page->state().set(Flag::composing, true);
    QTest::mouseClick(header()->searchButton(), Qt::LeftButton);
    EXPECT_FALSE(flag(Flag::composing));
    EXPECT_EQ(host.searches, 1);
    QTest::mouseClick(header()->newChatButton(), Qt::LeftButton);
    // Only looks for newChat among the calls, because any made while the page was built have not
    // been cleared here.
    EXPECT_TRUE(takeCalls().contains(QStringLiteral("newChat")));

    // While a reply streams, New chat ignores clicks and its shortcut; search still works.
    store.setReply(true, QStringLiteral("Thinking…"));
    EXPECT_FALSE(header()->newChatButton()->isEnabled());
    QTest::mouseClick(header()->newChatButton(), Qt::LeftButton);
    // Qt maps ControlModifier to the Command key on macOS, so this is the ⌘N of the tooltip. Click
    // and shortcut are tried one after the other, and the one check below covers both.
    QTest::keyClick(page.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(takeCalls().contains(QStringLiteral("newChat")));
    QTest::mouseClick(header()->searchButton(), Qt::LeftButton);
    EXPECT_EQ(host.searches, 2);
}

TEST_F(ChatPageSectionsTest, ShortcutsToggleTheHistoryAndStartOneNewChatWithTheHistoryShownOrHidden) {
    makePage();
    page->activateWindow();
    // Qt delivers a shortcut like this only to the active window, so the test cannot go on without
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    takeCalls();
    // A button answers its shortcut with a short pressed look before it clicks.
    for (const bool shown : {true, false}) {
        // The second pass relies on the first: the history shortcut at the end of the loop hides
        // the sidebar, so the passes start with it shown and then hidden.
        ASSERT_EQ(flag(Flag::showingHistory), shown);
        QTest::keyClick(page.get(), Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return !store.calls.isEmpty(); }, 2000)) << shown;
        // An exact match with one entry shows that the shortcut starts a single chat, although the
        // header and the sidebar both have a New chat button.
        EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("newChat")}) << shown;
        QTest::keyClick(page.get(), Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier);
        EXPECT_TRUE(waitUntil([&] { return flag(Flag::showingHistory) != shown; }, 2000)) << shown;
        EXPECT_EQ(sidebar()->isVisible(), !shown);
    }
}

TEST_F(ChatPageSectionsTest, TitleShowsOnlyOnceTheChatHasSomethingToShow) {
    // c2 has a title from the start, yet it is held back while there is no history or message to
    // show.
    store.setSelected(QStringLiteral("c2"), QStringLiteral("Beta"));
    makePage();
    EXPECT_FALSE(header()->title()->isVisible());
    store.setHistory(true, false, false);
    EXPECT_TRUE(header()->title()->isVisible());
    EXPECT_EQ(header()->title()->text(), QStringLiteral("Beta"));
}

TEST_F(ChatPageSectionsTest, SidebarStatusFollowsErrorThenLoadingThenEmpty) {
    struct Row {
        const char* name;
        bool threads;
        bool loading;
        bool error;
        bool cursor;
        // Shown: error with "Try again", spinner, empty text, "Show more".
        bool showsError, showsLoading, showsEmpty, showsMore;
    };
    // An error hides the loading and empty texts, and loading hides the empty text: the first case
    // is loading with an error, and only the error shows. "Show more" follows the cursor alone, so
    // it can stand beside the empty text, as in the fourth case.
    const Row rows[] = {
        {"error below rows", true, true, true, true, true, false, false, true},
        {"first page loading", false, true, false, false, false, true, false, false},
        {"further page loading", true, true, false, true, false, true, false, true},
        {"nothing yet, a cursor", false, false, false, true, false, false, true, true},
        {"rows only", true, false, false, false, false, false, false, false},
    };
    makePage();
    for (const Row& row : rows) {
        store.setThreads(row.threads ? QList{chatThread("c1", "Alpha")} : QList<TolmChatThread>{},
                         row.cursor ? std::optional<QString>(QStringLiteral("next")) : std::nullopt);
        store.setLoadingThreads(row.loading);
        store.setListError(
            row.error ? std::optional<QString>(QStringLiteral("Could not reach Tolm. Check your connection."))
                      : std::nullopt);
        EXPECT_EQ(rowCount(), row.threads ? 1 : 0) << row.name;
        EXPECT_EQ(find(QStringLiteral("chatHistory.error"))->isVisible(), row.showsError) << row.name;
        EXPECT_EQ(find(QStringLiteral("chatHistory.tryAgain"))->isVisible(), row.showsError) << row.name;
        EXPECT_EQ(find(QStringLiteral("chatHistory.loading"))->isVisible(), row.showsLoading) << row.name;
        EXPECT_EQ(find(QStringLiteral("chatHistory.empty"))->isVisible(), row.showsEmpty) << row.name;
        auto* more = find<QAbstractButton>(QStringLiteral("chatHistory.showMore"));
        EXPECT_EQ(more->isVisible(), row.showsMore) << row.name;
        // During a load the button can stay in view but is disabled, so a second fetch cannot be
        // started from it.
        EXPECT_EQ(more->isEnabled(), !row.loading) << row.name;
        EXPECT_EQ(find<QAbstractButton>(QStringLiteral("chatHistory.refresh"))->isEnabled(), !row.loading)
            << row.name;
    }
    store.setLoadingThreads(false);
    takeCalls();
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("chatHistory.showMore")), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("chatHistory.refresh")), Qt::LeftButton);
    // Both buttons lead to the same call and are told apart by more, true for "Show more" and
    // false for refresh.
    EXPECT_EQ(takeCalls(), (QStringList{"refreshThreads more=true", "refreshThreads more=false"}));
}

TEST_F(ChatPageSectionsTest, SidebarRowsMarkTheOpenChatWithItsLiveTitleAndOpenOnClick) {
    store.setSelected(QStringLiteral("c3"), QStringLiteral("What should I pack"));
    makePage();
    ASSERT_EQ(rowCount(), 3);
    EXPECT_EQ(rowTitle(0), QStringLiteral("Alpha"));
    EXPECT_TRUE(rowPinned(0));
    EXPECT_FALSE(rowPinned(1));
    EXPECT_FALSE(rowOpen(0));
    // The open untitled chat reads the start of what the user wrote; its tooltip keeps the listed title.
    EXPECT_EQ(rowTitle(2), QStringLiteral("What should I pack"));
    EXPECT_EQ(row(2, Qt::ToolTipRole).toString(), QStringLiteral("New chat"));
    EXPECT_TRUE(rowOpen(2));
    EXPECT_TRUE(rowAccessible(2)->state().checked);

    takeCalls();
    clickRow(1);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("select c2")});
    // The click only asked the store for c2. The open mark moves when the selection changes, and
    // c3, no longer open, falls back to "New chat".
    store.setSelected(QStringLiteral("c2"), QStringLiteral("Beta"));
    EXPECT_TRUE(rowOpen(1));
    EXPECT_FALSE(rowOpen(2));
    EXPECT_EQ(rowTitle(2), QStringLiteral("New chat"));

    store.setReply(true, QStringLiteral("Thinking…"));
    EXPECT_FALSE(rowEnabled(0));
    EXPECT_FALSE(sidebar()->newChatButton()->isEnabled());
    clickRow(0);
    EXPECT_TRUE(takeCalls().isEmpty());
    page->state().set(Flag::composing, true);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("chatHistory.search")), Qt::LeftButton);
    EXPECT_FALSE(flag(Flag::composing));
    EXPECT_EQ(host.searches, 1);
}

TEST_F(ChatPageSectionsTest, AScreenReadersToggleOnAChatRowOpensItsChat) {
    // A checkable row offers assistive tools a toggle, which flips it without a click.
    store.setSelected(QStringLiteral("c3"), QStringLiteral("What should I pack"));
    makePage();
    // A disabled button or row offers no action.
    const auto toggle = [](QAccessibleInterface* control) {
        // The action is run even when it is not offered, so the disabled case at the end proves
        // that it does nothing, beyond being absent from the list.
        QAccessibleActionInterface* actions = control->actionInterface();
        EXPECT_EQ(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()),
                  !control->state().disabled);
        actions->doAction(QAccessibleActionInterface::toggleAction());
    };
    // Toggling the open chat selects it again, so even a row that is already checked reports a
    // call.
    const struct {
        const char* name;
        int row;
        QString call;
    } rows[] = {{"a closed chat", 1, QStringLiteral("select c2")},
                {"a pinned closed chat", 0, QStringLiteral("select c1")},
                {"the open chat", 2, QStringLiteral("select c3")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        takeCalls();
        EXPECT_EQ(rowAccessible(row.row)->text(QAccessible::Name), rowTitle(row.row));
        toggle(rowAccessible(row.row));
        EXPECT_EQ(takeCalls(), QStringList{row.call});
        // The check still follows the chat the store has open.
        for (int index = 0; index < rowCount(); ++index) {
            // Index 2 is c3. The toggle does not flip the check itself: after "select c2" the
            // store still has c3 open, so row 1 stays unchecked.
            EXPECT_EQ(rowAccessible(index)->state().checked, index == 2) << index;
        }
    }
    takeCalls();
    toggle(QAccessible::queryAccessibleInterface(sidebar()->newChatButton()));
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("newChat")});
    EXPECT_FALSE(sidebar()->newChatButton()->isChecked());

    store.setReply(true, QStringLiteral("Thinking…"));
    toggle(rowAccessible(0));
    EXPECT_TRUE(takeCalls().isEmpty());
    EXPECT_FALSE(rowAccessible(0)->state().checked);
}

TEST_F(ChatPageSectionsTest, AChangedChatRedrawsOnlyItsRowAndALongListMakesNoWidgetPerRow) {
    makePage();
    // Counted before the list grows: with two thousand chats the number must be the same.
    const qsizetype widgets = sidebar()->findChildren<QWidget*>().size();
    QList<TolmChatThread> threads;
    for (int index = 0; index < 2000; ++index) {
        threads.append(chatThread(QStringLiteral("c%1").arg(index), QStringLiteral("Chat %1").arg(index)));
    }
    store.setThreads(threads, QStringLiteral("next"));
    EXPECT_EQ(rowCount(), 2000);
    EXPECT_EQ(sidebar()->findChildren<QWidget*>().size(), widgets);

    ChatHistoryListModel* model = sidebar()->rowModel();
    // The spies start after the long list is in, so they see the rename alone.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy relaid(model, &QAbstractItemModel::layoutChanged);
    threads[1234].title = QStringLiteral("Renamed");
    // The whole list is handed over again with one title changed, so the difference has to be
    // found by comparing it with what is already shown.
    store.setThreads(threads, QStringLiteral("next"));
    ASSERT_EQ(changed.size(), 1);
    // dataChanged carries the first and last changed index; 1234 for both means one row.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1234);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 1234);
    EXPECT_EQ(rowTitle(1234), QStringLiteral("Renamed"));
    // Sizes cannot be negative, so a sum of zero means none of the five signals came.
    EXPECT_EQ(inserted.size() + removed.size() + moved.size() + reset.size() + relaid.size(), 0);
}

// QAbstractButton can turn a letter after an ampersand into a shortcut, so "&Notes" could claim a
// key for N. Two kinds of row are checked for giving the title as written, with no shortcut: one
// gets it through setTitle, the other when it is built.
TEST(ChatRowTitleTest, AnAmpersandInAChatTitleMakesNoShortcut) {
    for (const QString& title :
         {QStringLiteral("R&D plan"), QStringLiteral("Q & A"), QStringLiteral("&Notes")}) {
        SCOPED_TRACE(title.toStdString());
        ChatHistoryButton history(QStringLiteral("Before"), QString(), 13.5);
        history.setTitle(title);
        ChatSearchRow found(ChatSearchRow::Content{QString(), title, QString(), QString(), false, 38});
        for (const QAbstractButton* row :
             {static_cast<QAbstractButton*>(&history), static_cast<QAbstractButton*>(&found)}) {
            EXPECT_EQ(row->text(), title);
            EXPECT_EQ(row->accessibleName(), title);
            EXPECT_TRUE(row->shortcut().isEmpty()) << row->shortcut().toString().toStdString();
        }
    }
    // A shortcut given to the button outlives a new title.
    ChatHistoryButton newChat(QStringLiteral("New chat"), QStringLiteral("square.and.pencil"), 14);
    // Setting a button's text in Qt replaces its shortcut with whatever the text defines, so
    // setTitle has to keep the one given here.
    newChat.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    newChat.setTitle(QStringLiteral("Start & go"));
    EXPECT_EQ(newChat.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

TEST_F(ChatPageSectionsTest, ConnectionControlsShowThePillOnTheWelcomeAndThisMacOtherwise) {
    makePage();
    // With no messages and no history the page is the welcome, where the pill takes the place of
    // the Mac and refresh buttons.
    EXPECT_TRUE(controls()->pill()->isVisible());
    EXPECT_FALSE(controls()->macButton()->isVisible());
    EXPECT_FALSE(controls()->refreshButton()->isVisible());
    EXPECT_TRUE(controls()->infoButton()->isVisible());

    store.setHistory(true, false, false);
    EXPECT_FALSE(controls()->pill()->isVisible());
    EXPECT_TRUE(controls()->macButton()->isVisible());
    // Being shown and being enabled are separate: refresh appears along with the Mac button, but
    // stays disabled until the next setHistory call, and is disabled again during a reply.
    EXPECT_FALSE(controls()->refreshButton()->isEnabled());
    store.setHistory(false, false, false);
    EXPECT_TRUE(controls()->refreshButton()->isEnabled());
    store.setReply(true, QStringLiteral("Thinking…"));
    EXPECT_FALSE(controls()->refreshButton()->isEnabled());
    store.setReply(false);
    takeCalls();
    QTest::mouseClick(controls()->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("refreshMessages older=false")});

    EXPECT_EQ(controls()->macButton()->waitingText(), QString());
    PendingDecision decision;
    decision.decision.id = QStringLiteral("d1");
    feed.setPendingDecisions({decision});
    EXPECT_EQ(controls()->macButton()->waitingText(), QStringLiteral("1 waiting"));
}

TEST_F(ChatPageSectionsTest, ThisMacDotFollowsTheLink) {
    using Kind = LinkState::Kind;
    struct Row {
        Kind kind;
        Theme::Name color;
        bool pulsing;
    };
    // Colour and pulse are checked apart because three kinds share the accent colour, and of those
    // only connecting pulses.
    const Row rows[] = {
        {Kind::connected, Theme::Name::success, false},
        {Kind::stopped, Theme::Name::warning, false},
        {Kind::notInstalled, Theme::Name::danger, false},
        {Kind::notLinked, Theme::Name::danger, false},
        {Kind::linkedElsewhere, Theme::Name::danger, false},
        {Kind::signInAgain, Theme::Name::danger, false},
        {Kind::connecting, Theme::Name::accent, true},
        {Kind::waitingForApproval, Theme::Name::accent, false},
        {Kind::unknown, Theme::Name::accent, false},
    };
    // On the welcome the pill is shown in place of the Mac button, so the test starts in a
    // conversation.
    conversation();
    makePage();
    for (const Row& row : rows) {
        feed.setLink(LinkState::of(row.kind));
        ASSERT_NE(controls()->macButton()->dot(), nullptr);
        EXPECT_EQ(controls()->macButton()->dot()->color(), row.color) << int(row.kind);
        EXPECT_EQ(controls()->macButton()->dot()->isPulsing(), row.pulsing) << int(row.kind);
    }
}

TEST_F(ChatPageSectionsTest, PopoversOpenFromTheirButtonsAndCloseBackIntoThePageState) {
    conversation();
    makePage();
    QTest::mouseClick(controls()->infoButton(), Qt::LeftButton);
    EXPECT_TRUE(flag(Flag::showingInfo));
    ASSERT_NE(controls()->infoPopover(), nullptr);
    // The width is taken from the named panel inside the popover, not from the popover itself.
    EXPECT_EQ(requireChild<QWidget>(controls()->infoPopover(), QStringLiteral("chat.about.popover"))->width(),
              290);
    // The flag and the popover must follow each other both ways. Hiding the popover here clears
    // its flag; further down, clearing the Mac flag hides its popover.
    controls()->infoPopover()->hide();
    EXPECT_FALSE(flag(Flag::showingInfo));

    QTest::mouseClick(controls()->macButton(), Qt::LeftButton);
    EXPECT_TRUE(flag(Flag::showingMac));
    ASSERT_NE(controls()->macPopover(), nullptr);
    EXPECT_EQ(
        requireChild<QWidget>(controls()->macPopover(), QStringLiteral("home.macStatus.popover"))->size(),
        QSize(600, 600));
    page->state().set(Flag::showingMac, false);
    EXPECT_FALSE(controls()->macPopover()->isVisible());
}

} // namespace
