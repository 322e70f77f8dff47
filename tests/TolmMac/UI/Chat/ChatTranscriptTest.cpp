#include "TolmMac/UI/Chat/ChatTranscript.h"

#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/RequireChild.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace {

using namespace tolm;
using namespace tolm::testing;
using Flag = ChatPageState::Flag;

QList<TolmChatMessage> history(int count) {
    QList<TolmChatMessage> messages;
    for (int index = 0; index < count; ++index) {
        const bool user = index % 2 == 0;
        messages.append(
            chatMessage(QStringLiteral("m%1").arg(index), user ? "user" : "assistant",
                        user ? QStringLiteral("Question %1?").arg(index)
                             : QStringLiteral("Answer %1, with a few words to wrap.").arg(index),
                        user ? std::nullopt : std::optional<QString>(QStringLiteral("complete"))));
    }
    return messages;
}

// A long answer of prose, lists and code, about `size` characters.
QString longReply(qsizetype size) {
    QString text;
    for (int part = 0; text.size() < size; ++part) {
        text += QStringLiteral("Step %1 moves the parser's state into its own type, so that **every** caller "
                               "reads the same `offset`.\n\n- keep the old entry point\n- forward to the new "
                               "one\n\n```cpp\nreturn state.result(%1);\n```\n\n> A quote.\n\n")
                    .arg(part);
    }
    return text;
}

// What the made rows show of their replies' texts, in characters.
qsizetype shownText(const QList<TolmChatMessageView*>& rows) {
    qsizetype shown = 0;
    for (const TolmChatMessageView* row : rows) {
        shown += row->body() ? row->body()->text().size() : 0;
    }
    return shown;
}

class ChatTranscriptTest : public ::testing::Test {
protected:
    void show() {
        transcript = std::make_unique<ChatTranscript>(store, state);
        transcript->resize(900, 600);
        transcript->show();
        // New rows settle their own layouts over a couple of turns of the event loop.
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::processEvents();
        }
    }
    // Scrolls to the top, as the user would.
    void scrollUp() { transcript->verticalScrollBar()->setValue(0); }
    // The reply being received gets more text.
    void grow(const QString& more) {
        TolmChatMessage last = store.messages().last();
        last.content.text += more;
        store.replaceMessage(store.messages().size() - 1, last);
    }

    FakeChatPageStore store;
    ChatPageState state;
    std::unique_ptr<ChatTranscript> transcript;
};

// A streamed piece names the one message it changed; the transcript lays out that row alone and follows it.
TEST_F(ChatTranscriptTest, AMessageChangedInPlaceLaysOutItsRowAlone) {
    QList<TolmChatMessage> messages = history(40);
    messages.append(chatMessage("reply", "assistant", "Part", "streaming"));
    store.setReply(true, QStringLiteral("Thinking…"));
    store.setMessages(messages);
    show();
    const QList<TolmChatMessageView*> before = transcript->liveRows();
    const int measured = transcript->measurements();
    const int height = transcript->contentHeight();

    TolmChatMessage reply = store.messages().last();
    reply.content.text += QStringLiteral(" two\n\n") + QStringLiteral("More words to wrap. ").repeated(60);
    store.changeMessage(store.messages().size() - 1, reply);
    EXPECT_EQ(transcript->liveRows().last()->message().content.text, reply.content.text);
    EXPECT_GT(transcript->contentHeight(), height);
    EXPECT_TRUE(transcript->atEnd());
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
    // The row that grew, measured once for the new text and once more when its layout settled at most.
    EXPECT_LE(transcript->measurements() - measured, 2);
    EXPECT_GE(transcript->measurements() - measured, 1);
    const QList<TolmChatMessageView*> after = transcript->liveRows();
    for (TolmChatMessageView* view : before) {
        if (view->message().id != QStringLiteral("reply")) {
            EXPECT_TRUE(after.contains(view));
        }
    }
}

TEST_F(ChatTranscriptTest, OpensAtItsEndAndFollowsAReplyWhileFollowing) {
    store.setMessages(history(60));
    show();
    EXPECT_TRUE(transcript->atEnd());
    EXPECT_GT(transcript->scrollPosition(), 0);

    // A new message scrolls to the end; so does the running reply's growing text.
    scrollUp();
    QList<TolmChatMessage> messages = store.messages();
    messages.append(chatMessage("reply", "assistant", "Part", "streaming"));
    store.setReply(true, QStringLiteral("Thinking…"));
    store.setMessages(messages);
    EXPECT_TRUE(transcript->atEnd());
    scrollUp();
    grow(QStringLiteral(" two"));
    EXPECT_TRUE(transcript->atEnd());

    // Paused, the view stays where the user left it.
    EXPECT_EQ(transcript->followButton()->accessibleName(), QStringLiteral("Pause automatic scrolling"));
    QTest::mouseClick(transcript->followButton(), Qt::LeftButton);
    EXPECT_FALSE(state.get(Flag::followingReply));
    EXPECT_EQ(transcript->followButton()->accessibleName(), QStringLiteral("Follow reply"));
    EXPECT_EQ(transcript->followButton()->symbol(), QStringLiteral("arrow.down"));
    scrollUp();
    grow(QStringLiteral(" three"));
    messages = store.messages();
    messages.append(chatMessage("note", "assistant", "A note"));
    store.setMessages(messages);
    EXPECT_EQ(transcript->scrollPosition(), 0);

    // Following again does not scroll by itself; the next change does.
    QTest::mouseClick(transcript->followButton(), Qt::LeftButton);
    EXPECT_EQ(transcript->scrollPosition(), 0);
    grow(QStringLiteral(" four"));
    EXPECT_TRUE(transcript->atEnd());
}

TEST_F(ChatTranscriptTest, TheColumnIsCentredInTheWholeWidthLikeTheComposerBelowIt) {
    store.setMessages(history(60));
    store.setReply(true, QStringLiteral("Writing…"));
    show();
    ASSERT_TRUE(transcript->verticalScrollBar()->isVisible());
    ASSERT_LT(transcript->viewport()->width(), transcript->width());
    const TolmChatMessageView* row = transcript->rowView(59);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->width(), ChatTranscript::maximumContentWidth);
    EXPECT_EQ(row->x(), (transcript->width() - row->width()) / 2);
    EXPECT_EQ(transcript->activityRow()->x(), row->x());

    // Narrower than the column and its padding, it keeps clear of the scroll bar.
    transcript->resize(500, 600);
    QApplication::processEvents();
    row = transcript->rowView(59);
    ASSERT_NE(row, nullptr);
    EXPECT_LE(row->geometry().right(), transcript->viewport()->width());
}

TEST_F(ChatTranscriptTest, TextChangesAfterTheReplyEndedAndOlderMessagesDoNotScroll) {
    store.setMessages(history(60));
    show();
    store.setReply(false);
    scrollUp();
    grow(QStringLiteral(" (edited)"));
    EXPECT_EQ(transcript->scrollPosition(), 0);

    store.setHistory(false, true, true);
    ASSERT_TRUE(transcript->loadEarlierButton()->isVisible());
    QTest::mouseClick(transcript->loadEarlierButton(), Qt::LeftButton);
    EXPECT_EQ(store.calls.last(), QStringLiteral("refreshMessages older=true"));
    store.setHistory(true, true, true);
    EXPECT_FALSE(transcript->loadEarlierButton()->isEnabled());
    EXPECT_TRUE(transcript->progressRow()->isVisible());
    const int before = transcript->scrollPosition();
    QList<TolmChatMessage> older = history(80).mid(60);
    for (TolmChatMessage& message : older) {
        message.id = QStringLiteral("old-") + message.id;
    }
    store.setMessages(older + store.messages());
    store.setHistory(false, false, true);
    EXPECT_FALSE(transcript->atEnd());
    EXPECT_GT(transcript->scrollPosition(), before);
    EXPECT_FALSE(transcript->loadEarlierButton()->isVisible());
}

TEST_F(ChatTranscriptTest, AnotherChatScrollsToItsEndEvenWhilePaused) {
    store.setMessages(history(60));
    show();
    state.set(Flag::followingReply, false);
    scrollUp();
    store.setSelected(QStringLiteral("chat-2"), QStringLiteral("Other"));
    EXPECT_TRUE(transcript->atEnd());
}

TEST_F(ChatTranscriptTest, ActivityLineShowsOnlyWhileAReplyIsReceived) {
    store.setMessages(history(2));
    show();
    EXPECT_FALSE(transcript->activityRow()->isVisible());
    store.setReply(true, QStringLiteral("Searching the web"));
    EXPECT_TRUE(transcript->activityRow()->isVisible());
    EXPECT_EQ(requireChild<ThemedLabel>(transcript, QStringLiteral("chatTranscript.activityText"))->text(),
              QStringLiteral("Searching the web"));
    store.setReply(false);
    EXPECT_FALSE(transcript->activityRow()->isVisible());
}

TEST_F(ChatTranscriptTest, LaysOutOnlyTheRowsNearTheViewAndADeltaOnlyItsRow) {
    store.setMessages(history(2000));
    store.setReply(true, QStringLiteral("Writing…"));
    show();
    const QList<TolmChatMessageView*> live = transcript->liveRows();
    EXPECT_LT(live.size(), 60);
    EXPECT_EQ(live.last(), transcript->rowView(1999));

    const int measured = transcript->measurements();
    TolmChatMessageView* last = transcript->rowView(1999);
    grow(QStringLiteral(" And one more sentence that makes the reply a little longer."));
    QApplication::processEvents();
    EXPECT_LE(transcript->measurements() - measured, 2);
    EXPECT_EQ(transcript->rowView(1999), last);
    EXPECT_TRUE(transcript->atEnd());

    // Rows come into being as they scroll into view, and go again far from it.
    scrollUp();
    QApplication::processEvents();
    ASSERT_NE(transcript->rowView(0), nullptr);
    EXPECT_EQ(transcript->rowView(1999), nullptr);
    EXPECT_LT(transcript->liveRows().size(), 60);
}

// Long replies are cut into parts when they come near the view, and only the parts near it are made: opening
// a long chat of long replies lays out about what the screen shows.
TEST_F(ChatTranscriptTest, OpeningAChatOfLongRepliesLaysOutOnlyWhatIsNearTheView) {
    QList<TolmChatMessage> messages = history(2000);
    const QString reply = longReply(20'000);
    for (qsizetype index = 1; index < messages.size(); index += 2) {
        messages[index].content.text = reply;
    }
    store.setMessages(messages);
    show();
    EXPECT_TRUE(transcript->atEnd());
    const QList<TolmChatMessageView*> live = transcript->liveRows();
    ASSERT_FALSE(live.isEmpty());
    EXPECT_EQ(live.last()->message().id, QStringLiteral("m1999"));
    EXPECT_TRUE(live.last()->part().last);
    EXPECT_NE(live.last()->copyButton(), nullptr);
    EXPECT_LT(shownText(live), 8'000);
    EXPECT_TRUE(reply.endsWith(live.last()->body()->text()));

    scrollUp();
    QApplication::processEvents();
    ASSERT_FALSE(transcript->liveRows().isEmpty());
    EXPECT_EQ(transcript->liveRows().first()->message().id, QStringLiteral("m0"));
    EXPECT_LT(shownText(transcript->liveRows()), 8'000);
}

// The parts of a cut reply stand one under the other as the blocks of the whole reply do.
TEST_F(ChatTranscriptTest, ACutReplyStandsAsTheWholeReplyDoes) {
    const QString reply = longReply(9'000);
    store.setMessages(
        {chatMessage("question", "user", "Split the parser?"),
         chatMessage("answer", "assistant", reply, std::optional<QString>(QStringLiteral("complete")))});
    transcript = std::make_unique<ChatTranscript>(store, state);
    transcript->resize(900, 20'000);
    transcript->show();
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
    const QList<TolmChatMessageView*> live = transcript->liveRows();
    ASSERT_GT(live.size(), 3);
    QString shown;
    for (const TolmChatMessageView* part : live.mid(1)) {
        shown += part->body()->text();
        EXPECT_EQ(part->copyButton() != nullptr, part == live.last());
    }
    EXPECT_EQ(shown, reply);
    TolmChatMessageView whole(store.messages().last());
    const int width = live.last()->width();
    const int parts = live.last()->geometry().bottom() - live.at(1)->y() + 1;
    EXPECT_NEAR(parts, whole.heightForWidth(width), live.size());
}

// A long reply that streams in keeps the parts it had; only its last part grows and new parts follow it.
TEST_F(ChatTranscriptTest, ALongStreamingReplyKeepsItsEarlierParts) {
    QList<TolmChatMessage> messages = history(10);
    messages.append(chatMessage("reply", "assistant", longReply(8'000), "streaming"));
    store.setReply(true, QStringLiteral("Writing…"));
    store.setMessages(messages);
    transcript = std::make_unique<ChatTranscript>(store, state);
    transcript->resize(900, 20'000);
    transcript->show();
    QApplication::processEvents();
    const QList<TolmChatMessageView*> before = transcript->liveRows();
    const int height = transcript->contentHeight();
    for (int piece = 0; piece < 60; ++piece) {
        TolmChatMessage reply = store.messages().last();
        reply.content.text += QStringLiteral("More words of the answer, one sentence at a time.\n\n");
        store.changeMessage(store.messages().size() - 1, reply);
    }
    QApplication::processEvents();
    const QList<TolmChatMessageView*> after = transcript->liveRows();
    for (const TolmChatMessageView* part : before) {
        if (part->message().id == QStringLiteral("reply") && !part->part().last) {
            EXPECT_TRUE(after.contains(part));
        }
    }
    EXPECT_GT(after.size(), before.size());
    for (const TolmChatMessageView* part : after) {
        EXPECT_GT(part->height(), 1) << part->message().id.toStdString() << " from " << part->part().from;
    }
    EXPECT_GT(transcript->contentHeight(), height);
    EXPECT_TRUE(after.last()->part().last);
    EXPECT_TRUE(store.messages().last().content.text.endsWith(after.last()->body()->text()));
}

} // namespace
