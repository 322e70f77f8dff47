/*
 * Tests the search logic without widgets: the test plays the user by calling methods such as
 * setQuery, move and activate, the server by answering or failing a numbered request, and time by
 * moving the clock. Requests are kept in the order sent, with the opening search at 0. The
 * highlight and activate share one numbering of rows: first the listed chats, then new chat, then
 * settings. Opening a chat is finished by the event loop, so processEvents has to run before the
 * selection can be seen.
 */
#include "TolmMac/UI/Chat/ChatSearchState.h"

#include "testsupport/ManualClock.h"
#include "testsupport/UI/Chat/FakeChatSearch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tolm {
namespace {

using testing::page;

class ChatSearchStateTest : public ::testing::Test {
protected:
    QStringList ids() const {
        QStringList result;
        for (const TolmChatThread& listed : state.results()) {
            result.append(listed.id);
        }
        return result;
    }
    // Types a query and lets the pause before its search pass.
    void typeAndWait(const QString& query) {
        state.setQuery(query);
        clock.advance(ChatSearchState::debounceMilliseconds);
    }
    // Opens the panel and answers its first search with the ids.
    void openWith(const QStringList& recent, std::optional<QString> next = std::nullopt) {
        state.start();
        store.answer(store.requests.size() - 1, page(recent, std::move(next)));
    }

    testing::ManualClock clock;
    testing::FakeChatSearchStore store;
    testing::FakeChatSearchHost host;
    ChatSearchState state{store, host, clock};
};

TEST_F(ChatSearchStateTest, OpeningListsTheRecentChatsAtOnce) {
    state.start();
    ASSERT_EQ(store.requests.size(), 1);
    EXPECT_EQ(store.requests.at(0).query, QString());
    EXPECT_EQ(store.requests.at(0).cursor, std::nullopt);
    EXPECT_TRUE(state.loading());
    // There is no message while the first page is on its way; that there are no chats may be said
    // only once an empty page has arrived.
    EXPECT_EQ(state.listMessage(), std::nullopt);
    store.answer(0, page({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.sectionTitle(), QStringLiteral("Recent chats"));
    EXPECT_EQ(state.resultHeight(), 44 + 2 * 38);
    EXPECT_EQ(state.footerText(), QStringLiteral("Search titles and messages"));
}

// Length is counted in Unicode scalars after trimming the ends, not in UTF-16 units or visible
// characters. Two emoji are 4 units but 2 scalars, hence too short; e with a combining accent plus
// a looks like 2 letters but is 3 scalars, hence allowed. The limits are inclusive: 3 and 100
// pass, 2 and 101 do not.
TEST_F(ChatSearchStateTest, InvalidQueriesAreExplainedAndNeverSent) {
    struct Row {
        const char* name;
        QString query;
        std::optional<QString> message;
    };
    const QString tooShort = QStringLiteral("Enter at least 3 characters to search all chats.");
    const QString tooLong = QStringLiteral("Use 100 characters or fewer.");
    const Row rows[] = {
        {"two letters", QStringLiteral("ab"), tooShort},
        {"two letters among blanks", QStringLiteral("  ab \n"), tooShort},
        {"two emoji are two scalars", QStringLiteral("😀😀"), tooShort},
        {"an accent counts as its own scalar", QStringLiteral("e\u0301a"), std::nullopt},
        {"three letters", QStringLiteral("abc"), std::nullopt},
        {"a hundred scalars", QString(100, u'x'), std::nullopt},
        {"a hundred and one scalars", QString(101, u'x'), tooLong},
    };
    openWith({QStringLiteral("a")});
    for (const Row& row : rows) {
        const qsizetype before = store.requests.size();
        // The pause passes for invalid queries too, so an unchanged request count means never
        // sent, not merely not sent yet. Searches for valid rows stay unanswered, so the last row
        // also checks that an invalid query ends the loading.
        typeAndWait(row.query);
        if (row.message) {
            EXPECT_FALSE(state.validQuery()) << row.name;
            EXPECT_EQ(state.listMessage(), row.message) << row.name;
            EXPECT_FALSE(state.loading()) << row.name;
            EXPECT_TRUE(state.results().isEmpty()) << row.name;
            EXPECT_EQ(store.requests.size(), before) << row.name;
        } else {
            EXPECT_TRUE(state.validQuery()) << row.name;
            EXPECT_EQ(store.requests.size(), before + 1) << row.name;
        }
    }
}

TEST_F(ChatSearchStateTest, TypingWithinThePauseSendsOnlyTheLastQuery) {
    openWith({QStringLiteral("a")});
    state.setQuery(QStringLiteral("abc"));
    EXPECT_TRUE(state.loading());
    EXPECT_TRUE(state.results().isEmpty());
    // Each change of the text restarts the pause: abcd arrives 1 millisecond before abc would be
    // sent, and goes out a full pause later. The one request counted until then is the opening
    // search.
    clock.advance(ChatSearchState::debounceMilliseconds - 1);
    state.setQuery(QStringLiteral("abcd"));
    clock.advance(ChatSearchState::debounceMilliseconds - 1);
    EXPECT_EQ(store.requests.size(), 1);
    clock.advance(1);
    ASSERT_EQ(store.requests.size(), 2);
    EXPECT_EQ(store.requests.at(1).query, QStringLiteral("abcd"));
    store.answer(1, page({QStringLiteral("x")}));
    EXPECT_EQ(state.sectionTitle(), QStringLiteral("Chats"));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("x")});
    // Blanks at either end change nothing that is searched.
    typeAndWait(QStringLiteral("  abcd "));
    EXPECT_EQ(store.requests.size(), 2);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("x")});
    // A query of blanks only is the empty query: the recent chats come at once.
    state.setQuery(QStringLiteral("   "));
    ASSERT_EQ(store.requests.size(), 3);
    EXPECT_EQ(store.requests.at(2).query, QString());
}

// Requests 1, 2 and 3 are first, second and the repeat of second. Number 1 arrives after the text
// changed, and number 2 fails after the repeat was sent. Since 2 and 3 have the same text,
// comparing queries is not enough to tell an old reply from the current one.
TEST_F(ChatSearchStateTest, RepliesOfReplacedSearchesAreDropped) {
    openWith({QStringLiteral("a")});
    typeAndWait(QStringLiteral("first"));
    ASSERT_EQ(store.requests.size(), 2);
    // The query changed while the page was on its way.
    state.setQuery(QStringLiteral("second"));
    store.answer(1, page({QStringLiteral("old")}));
    EXPECT_TRUE(state.results().isEmpty());
    EXPECT_TRUE(state.loading());
    clock.advance(ChatSearchState::debounceMilliseconds);
    ASSERT_EQ(store.requests.size(), 3);
    // A newer search of the same query replaced this one.
    state.searchAgain();
    clock.advance(ChatSearchState::debounceMilliseconds);
    ASSERT_EQ(store.requests.size(), 4);
    store.fail(2);
    EXPECT_EQ(state.error(), std::nullopt);
    EXPECT_TRUE(state.loading());
    store.answer(3, page({QStringLiteral("new")}));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("new")});
    EXPECT_FALSE(state.loading());
}

TEST_F(ChatSearchStateTest, FurtherPagesAddOnlyUnlistedChatsAndKeepTheHighlight) {
    openWith({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("c1"));
    EXPECT_EQ(state.resultHeight(), 44 + 2 * 38 + 42);
    state.move(1);
    state.showMore();
    // This second call comes while the page is still loading and sends nothing.
    state.showMore();
    ASSERT_EQ(store.requests.size(), 2);
    EXPECT_EQ(store.requests.at(1).cursor, QStringLiteral("c1"));
    EXPECT_EQ(store.requests.at(1).query, QString());
    // The page repeats b, which is already listed, so just c is added and the highlight at 1 stays
    // on b. With no next cursor, a further showMore does nothing.
    store.answer(1, page({QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(state.cursor(), std::nullopt);
    EXPECT_EQ(state.selected(), 1);
    state.showMore();
    EXPECT_EQ(store.requests.size(), 2);
}

// A failed further page keeps the listed chats and the cursor, so the page can be asked for again,
// while a failed new query leaves the list empty. Searching again clears the error at once, waits
// the pause and starts at the first page, with no cursor.
TEST_F(ChatSearchStateTest, FailuresShowOneSentenceAndKeepEarlierPages) {
    openWith({QStringLiteral("a")}, QStringLiteral("c1"));
    state.showMore();
    store.fail(1);
    EXPECT_EQ(state.error(), ChatSearchState::failureText);
    EXPECT_EQ(state.listMessage(), QStringLiteral("Chats could not load. Try again."));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(state.cursor(), QStringLiteral("c1"));
    EXPECT_FALSE(state.loading());

    typeAndWait(QStringLiteral("query"));
    store.fail(2);
    EXPECT_EQ(state.error(), ChatSearchState::failureText);
    EXPECT_TRUE(state.results().isEmpty());
    state.searchAgain();
    EXPECT_EQ(state.error(), std::nullopt);
    EXPECT_EQ(store.requests.size(), 3);
    clock.advance(ChatSearchState::debounceMilliseconds);
    ASSERT_EQ(store.requests.size(), 4);
    EXPECT_EQ(store.requests.at(3).query, QStringLiteral("query"));
    EXPECT_EQ(store.requests.at(3).cursor, std::nullopt);
}

// The height is 44 plus 38 for each recent chat or 54 for each found one, plus 42 if there is a
// further page. Three recent chats give 158, three found 206, one found with more 140. Ten found
// with more would be 626 and are held at 300. An empty list counts 54 in place of the rows, giving
// 98.
TEST_F(ChatSearchStateTest, ResultHeightFollowsRowsAndPagingUpTo300) {
    struct Row {
        const char* name;
        QString query;
        int count;
        bool more;
        int height;
    };
    const Row rows[] = {
        {"recent, none", QString(), 0, false, 98},
        {"recent, three", QString(), 3, false, 158},
        {"found, three", QStringLiteral("abc"), 3, false, 206},
        {"found, one and more", QStringLiteral("abc"), 1, true, 140},
        {"found, ten and more", QStringLiteral("abc"), 10, true, 300},
    };
    for (const Row& row : rows) {
        testing::FakeChatSearchStore rowStore;
        ChatSearchState rowState(rowStore, host, clock);
        rowState.setQuery(row.query);
        rowState.start();
        clock.advance(ChatSearchState::debounceMilliseconds);
        QStringList found;
        for (int index = 0; index < row.count; ++index) {
            found.append(QString::number(index));
        }
        rowStore.answer(rowStore.requests.size() - 1,
                        page(found, row.more ? std::optional(QStringLiteral("next")) : std::nullopt));
        EXPECT_EQ(rowState.resultHeight(), row.height) << row.name;
    }
}

// Two chats take rows 0 and 1, new chat is 2 and settings 3, so the highlight stays within 0 to 3.
// A new query puts it back to 0, as the old position would point into another list.
TEST_F(ChatSearchStateTest, TheHighlightMovesWithoutWrapping) {
    openWith({QStringLiteral("a"), QStringLiteral("b")});
    state.move(-1);
    EXPECT_EQ(state.selected(), 0);
    state.move(1);
    state.move(1);
    EXPECT_EQ(state.selected(), 2);
    state.move(1);
    EXPECT_EQ(state.selected(), 3);
    state.move(1);
    EXPECT_EQ(state.selected(), 3);
    typeAndWait(QStringLiteral("query"));
    EXPECT_EQ(state.selected(), 0);
}

TEST_F(ChatSearchStateTest, ActivatingRows) {
    openWith({QStringLiteral("a"), QStringLiteral("b")});
    state.activate(-1);
    state.activate(4);
    EXPECT_TRUE(host.calls.isEmpty());

    state.activate(3);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("close"), QStringLiteral("settings")}));
    host.calls.clear();

    state.activate(2);
    EXPECT_EQ(store.newChats, 1);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("home"), QStringLiteral("close")}));
    host.calls.clear();

    // The host goes home and closes the panel at once, but the chat is selected only when the
    // event loop runs.
    state.activate(1);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("home"), QStringLiteral("close")}));
    EXPECT_TRUE(store.selected.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(store.selected, QStringList{QStringLiteral("b")});
}

TEST_F(ChatSearchStateTest, NothingButSettingsActsWhileAReplyStreams) {
    openWith({QStringLiteral("a")});
    store.setSending(true);
    EXPECT_EQ(state.footerText(), QStringLiteral("Finish the reply to open another chat."));
    EXPECT_FALSE(state.rowEnabled(0));
    EXPECT_FALSE(state.rowEnabled(1));
    EXPECT_TRUE(state.rowEnabled(2));
    state.activate(0);
    state.activate(1);
    // Opening is queued, so without this a chat queued by mistake would go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(store.newChats, 0);
    EXPECT_TRUE(store.selected.isEmpty());
    state.activate(2);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("close"), QStringLiteral("settings")}));
}

TEST_F(ChatSearchStateTest, NothingActsWhileTheFirstPageLoadsWithNothingListed) {
    // Nothing is listed yet, so row 0 is new chat and row 1 is settings; both do nothing until the
    // first page is answered.
    state.start();
    state.activate(0);
    state.activate(1);
    EXPECT_TRUE(host.calls.isEmpty());
    store.answer(0, page({}));
    EXPECT_EQ(state.listMessage(), QStringLiteral("No chats yet."));
    // With nothing listed the highlight is on "New chat".
    state.activate(state.selected());
    EXPECT_EQ(store.newChats, 1);
}

TEST_F(ChatSearchStateTest, NoMatchesShowAMessageAndReturnStartsANewChat) {
    openWith({QStringLiteral("a")});
    typeAndWait(QStringLiteral("nothing"));
    store.answer(1, page({}));
    EXPECT_EQ(state.listMessage(), QStringLiteral("No chats found. Try different words."));
    state.activate(state.selected());
    EXPECT_EQ(store.newChats, 1);
}

// switchUser tells the state of the change, while setting host.user directly does not. The user is
// therefore compared twice: when a row is activated and again when the queued opening runs.
TEST_F(ChatSearchStateTest, ResultsBelongToTheUserTheyWereFetchedFor) {
    openWith({QStringLiteral("a")});
    // The account changes: the list is cleared and the new account's chats are fetched.
    host.switchUser(QStringLiteral("user-2"));
    EXPECT_TRUE(state.results().isEmpty());
    ASSERT_EQ(store.requests.size(), 2);
    store.answer(1, page({QStringLiteral("theirs")}));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("theirs")});

    // A user who changed without the panel hearing of it cannot open the other account's chat.
    host.user = QStringLiteral("user-3");
    state.activate(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(store.selected.isEmpty());

    // The account changes between the choice and the opening: nothing opens.
    host.user = QStringLiteral("user-2");
    state.activate(0);
    host.user = QStringLiteral("user-3");
    QCoreApplication::processEvents();
    // Home and close were called before the second comparison, so they stand in the log though no
    // chat is selected.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("home"), QStringLiteral("close")}));
    EXPECT_TRUE(store.selected.isEmpty());
}

TEST_F(ChatSearchStateTest, AnOpeningOutlivesThePanel) {
    // The fixture's own state is never started here, so request 0 belongs to this one. The queued
    // opening must not use the panel object, which is gone before the event loop runs.
    auto panel = std::make_unique<ChatSearchState>(store, host, clock);
    panel->start();
    store.answer(0, page({QStringLiteral("a")}));
    panel->activate(0);
    panel.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.selected, QStringList{QStringLiteral("a")});
}

// Two things are left over when the panel goes: a search waiting for its pause and request 0
// without an answer. The pause must end without a second request, and the late page must not reach
// the destroyed object.
TEST_F(ChatSearchStateTest, APageArrivingAfterThePanelClosedIsIgnored) {
    auto panel = std::make_unique<ChatSearchState>(store, host, clock);
    panel->start();
    panel->setQuery(QStringLiteral("abc"));
    panel.reset();
    clock.advance(ChatSearchState::debounceMilliseconds);
    store.answer(0, page({QStringLiteral("a")}));
    EXPECT_EQ(store.requests.size(), 1);
}

} // namespace
} // namespace tolm
