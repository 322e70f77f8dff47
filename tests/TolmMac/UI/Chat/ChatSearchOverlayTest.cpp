/*
 * Builds the search overlay in a window, with a fake store and host and a hand-moved clock, and
 * works it through key presses and clicks. Creating the overlay sends the first request,
 * answerLast answers the newest one, and the tests then read the result from the widgets. What the
 * user chooses ends up in the host's list of calls and in the store's record of selected and new
 * chats.
 */
#include "TolmMac/UI/Chat/ChatSearchOverlay.h"

#include "TolmMac/UI/Chat/ChatSearchRow.h"
#include "TolmMac/UI/Chat/ChatSearchState.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "testsupport/ManualClock.h"
#include "testsupport/UI/Chat/FakeChatSearch.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using testing::page;

// The overlay belongs to the window, which is declared after the clock, store and host and is
// therefore destroyed before them, so the overlay goes while the objects it was given still exist.
class ChatSearchOverlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Fonts::load(); }

    void SetUp() override {
        window.resize(1000, 760);
        elsewhere = new QLineEdit(&window);
        overlay = new ChatSearchOverlay(store, host, clock, &window);
        window.show();
        // Keyboard focus needs an active window. It starts on another field, so that a later focus
        // on the search field is the overlay's own doing.
        QApplication::setActiveWindow(&window);
        elsewhere->setFocus();
    }

    template <typename T = QWidget> T* find(const char* name) const {
        return requireChild<T>(overlay, QString::fromUtf8(name));
    }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    // Needs at least one request, since it answers the one at the end of the list. Leaving out
    // next means that there is no further page.
    void answerLast(const QStringList& ids, std::optional<QString> next = std::nullopt) {
        store.answer(store.requests.size() - 1, page(ids, std::move(next)));
    }
    // The marks come in the order in which the arrow keys move: the result rows, then new chat,
    // then settings. Two results give four marks.
    QList<bool> highlights() const {
        QList<bool> marks;
        for (const ChatSearchRow* row : overlay->resultRows()) {
            marks.append(row->highlighted());
        }
        marks << find<ChatSearchRow>("chatSearch.newChat")->highlighted()
              << find<ChatSearchRow>("chatSearch.settings")->highlighted();
        return marks;
    }

    testing::ManualClock clock;
    testing::FakeChatSearchStore store;
    testing::FakeChatSearchHost host;
    QWidget window;
    QLineEdit* elsewhere = nullptr;
    ChatSearchOverlay* overlay = nullptr;
};

TEST_F(ChatSearchOverlayTest, ShowsTheRecentChatsAndFocusesTheFieldAfterAMoment) {
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_EQ(overlay->panel()->objectName(), QStringLiteral("chat.search.panel"));
    EXPECT_EQ(overlay->panel()->width(), 540);
    ASSERT_EQ(store.requests.size(), 1);
    EXPECT_TRUE(find("chatSearch.spinner")->isVisible());
    // The field takes focus 100 milliseconds after opening, not at once, so tests that rely on the
    // focus advance the clock by 100 first.
    EXPECT_FALSE(overlay->field()->hasFocus());
    clock.advance(100);
    EXPECT_TRUE(overlay->field()->hasFocus());
    answerLast({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("more"));
    EXPECT_FALSE(find("chatSearch.spinner")->isVisible());
    EXPECT_EQ(text("chatSearch.section"), QStringLiteral("Recent chats"));
    ASSERT_EQ(overlay->resultRows().size(), 2);
    EXPECT_EQ(overlay->resultRows().at(0)->content().title, QStringLiteral("Chat a"));
    EXPECT_EQ(overlay->resultRows().at(0)->content().trailing, QStringLiteral("Tolm"));
    EXPECT_TRUE(overlay->resultRows().at(0)->content().excerpt.isEmpty());
    EXPECT_FALSE(find("chatSearch.message")->isVisible());
    EXPECT_TRUE(find("chatSearch.showMore")->isVisible());
    EXPECT_EQ(find("chatSearch.results")->height(), 44 + 2 * 38 + 42);
    EXPECT_EQ(text("chatSearch.footer"), QStringLiteral("Search titles and messages"));
    EXPECT_EQ(text("chatSearch.keys"), QStringLiteral("↑ ↓  Navigate    ↵  Open"));
}

// The typed text passes through four states: ab is too short and shows a hint without a wait, abc
// finds a chat, abcd fails, and the retry finds nothing. Each search is sent only after the pause,
// so the clock must move before answerLast, which would otherwise answer the previous request
// again.
TEST_F(ChatSearchOverlayTest, FoundChatsShowTheirExcerptsAndMessagesExplainEmptyLists) {
    answerLast({QStringLiteral("a")});
    QTest::keyClicks(overlay->field(), QStringLiteral("ab"));
    EXPECT_EQ(text("chatSearch.message"), QStringLiteral("Enter at least 3 characters to search all chats."));
    EXPECT_TRUE(overlay->resultRows().isEmpty());
    QTest::keyClicks(overlay->field(), QStringLiteral("c"));
    clock.advance(ChatSearchState::debounceMilliseconds);
    answerLast({QStringLiteral("x")});
    EXPECT_EQ(text("chatSearch.section"), QStringLiteral("Chats"));
    ASSERT_EQ(overlay->resultRows().size(), 1);
    EXPECT_EQ(overlay->resultRows().at(0)->content().excerpt, QStringLiteral("…matched in x"));
    EXPECT_TRUE(overlay->resultRows().at(0)->content().trailing.isEmpty());
    QTest::keyClicks(overlay->field(), QStringLiteral("d"));
    clock.advance(ChatSearchState::debounceMilliseconds);
    store.fail(store.requests.size() - 1);
    EXPECT_EQ(text("chatSearch.message"), QStringLiteral("Chats could not load. Try again."));
    auto* again = find<QAbstractButton>("chatSearch.tryAgain");
    ASSERT_TRUE(again->isVisible());
    again->click();
    clock.advance(ChatSearchState::debounceMilliseconds);
    answerLast({});
    EXPECT_EQ(text("chatSearch.message"), QStringLiteral("No chats found. Try different words."));
    EXPECT_FALSE(again->isVisible());
}

TEST_F(ChatSearchOverlayTest, ArrowKeysMoveTheHighlightAndReturnOpensIt) {
    answerLast({QStringLiteral("a"), QStringLiteral("b")});
    clock.advance(100);
    EXPECT_EQ(highlights(), (QList<bool>{true, false, false, false}));
    QTest::keyClick(overlay->field(), Qt::Key_Down);
    EXPECT_EQ(highlights(), (QList<bool>{false, true, false, false}));
    // Down from row 1 goes to 2 and 3 and then stays at 3, the settings row, without wrapping to
    // the top. Two steps up lead back to 1, which is chat b.
    QTest::keyClick(overlay->field(), Qt::Key_Down);
    QTest::keyClick(overlay->field(), Qt::Key_Down);
    QTest::keyClick(overlay->field(), Qt::Key_Down);
    EXPECT_EQ(highlights(), (QList<bool>{false, false, false, true}));
    EXPECT_EQ(overlay->field()->cursorPosition(), 0);
    QTest::keyClick(overlay->field(), Qt::Key_Up);
    QTest::keyClick(overlay->field(), Qt::Key_Up);
    QTest::keyClick(overlay->field(), Qt::Key_Return);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("home"), QStringLiteral("close")}));
    // The chat is selected later, from the event loop; the two host calls have already been made.
    QApplication::processEvents();
    EXPECT_EQ(store.selected, QStringList{QStringLiteral("b")});
}

TEST_F(ChatSearchOverlayTest, EscapeCommandNAndClicksOnTheRows) {
    answerLast({QStringLiteral("a")});
    clock.advance(100);
    QTest::keyClick(overlay->field(), Qt::Key_Escape);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("close")});
    host.calls.clear();
    // On the Mac, Qt reports the Command key as ControlModifier, so this is Command-N.
    QTest::keyClick(overlay->field(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(store.newChats, 1);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("home"), QStringLiteral("close")}));
    host.calls.clear();
    find<QAbstractButton>("chatSearch.close")->click();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("close")});
    host.calls.clear();
    find<QAbstractButton>("chatSearch.settings")->click();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("close"), QStringLiteral("settings")}));
}

TEST_F(ChatSearchOverlayTest, ABackdropClickClosesAndAPanelClickDoesNot) {
    // In Qt a mouse press that a child does not accept goes on to its parent, so a click on the
    // panel could also count as one on the backdrop. The point is halfway across the 540 wide
    // panel, 5 below its top.
    QTest::mouseClick(overlay->panel(), Qt::LeftButton, {}, QPoint(270, 5));
    EXPECT_TRUE(host.calls.isEmpty());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("close")});
}

// Settings stays usable during a reply. The shortcut is tried as well as the row, since a disabled
// row need not stop a key press sent to the field.
TEST_F(ChatSearchOverlayTest, RowsAndNewChatAreDisabledWhileAReplyStreams) {
    answerLast({QStringLiteral("a")});
    store.setSending(true);
    EXPECT_FALSE(overlay->resultRows().at(0)->isEnabled());
    EXPECT_FALSE(find("chatSearch.newChat")->isEnabled());
    EXPECT_TRUE(find("chatSearch.settings")->isEnabled());
    EXPECT_EQ(text("chatSearch.footer"), QStringLiteral("Finish the reply to open another chat."));
    QTest::keyClick(overlay->field(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(store.newChats, 0);
    store.setSending(false);
    EXPECT_TRUE(overlay->resultRows().at(0)->isEnabled());
}

TEST_F(ChatSearchOverlayTest, EveryControlIsNamedAndTabVisitsEachOnce) {
    answerLast({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("more"));
    clock.advance(100);
    // The window disables what lies under the panel.
    elsewhere->setEnabled(false);
    QList<QWidget*> visited;
    QWidget* current = QApplication::focusWidget();
    ASSERT_EQ(current, overlay->field());
    // Each control is added before Tab is pressed, so the field comes first and is not added again
    // when the focus returns to it. The limit of 12 ends the loop if the focus never comes back;
    // the seven expected controls fit in it.
    for (int step = 0; step < 12; ++step) {
        visited.append(current);
        QTest::keyClick(current, Qt::Key_Tab);
        current = QApplication::focusWidget();
        if (current == overlay->field()) {
            break;
        }
    }
    const QList<QWidget*> expected{overlay->field(),
                                   find("chatSearch.close"),
                                   overlay->resultRows().at(0),
                                   overlay->resultRows().at(1),
                                   find("chatSearch.showMore"),
                                   find("chatSearch.newChat"),
                                   find("chatSearch.settings")};
    EXPECT_EQ(visited, expected);
    for (QWidget* control : expected) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(find("chatSearch.close"))->text(QAccessible::Name),
              QStringLiteral("Close search"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(overlay->field())->text(QAccessible::Name),
              QStringLiteral("Search chats"));
    // The highlight must also reach assistive tools, as the selected state: the first row has it
    // after opening and the second does not.
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(overlay->resultRows().at(0));
    EXPECT_TRUE(first->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(overlay->resultRows().at(1))->state().selected);
}

} // namespace
} // namespace tolm
