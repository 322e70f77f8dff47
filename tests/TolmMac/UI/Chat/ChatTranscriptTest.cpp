#include "TolmMac/UI/Chat/ChatTranscript.h"

#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/Components/AssistiveTechnologyOn.h"
#include "testsupport/UI/RequireChild.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using tolm::testing::AssistiveTechnologyOn;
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
    // A window the transcript is shown in between other controls, when a test needs one.
    std::unique_ptr<QWidget> window;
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

// Views made as the user scrolls take their places in the focus chain in the order of the messages, between
// the controls before the transcript and those after it; Tab goes through the whole chat, scrolling as it
// goes.
TEST_F(ChatTranscriptTest, TabFollowsTheMessagesInTheOrderOfTheChat) {
    store.setMessages(history(400));
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    auto* before = new QLineEdit(window.get());
    column->addWidget(before);
    transcript = std::make_unique<ChatTranscript>(store, state);
    column->addWidget(transcript.get());
    auto* after = new QLineEdit(window.get());
    column->addWidget(after);
    window->resize(900, 600);
    window->show();
    QApplication::processEvents();
    QScrollBar* bar = transcript->verticalScrollBar();
    // Up a screen at a time from the end: each step makes views above those made before it.
    for (int step = 0; step < 3; ++step) {
        bar->setValue(bar->value() - transcript->viewport()->height());
        QApplication::processEvents();
    }

    // The index of the message whose copy control each stop of the chain is, from the field before.
    QList<int> order;
    bool afterReached = false;
    int copiesAfter = 0;
    for (QWidget* widget = before->nextInFocusChain(); widget != before;
         widget = widget->nextInFocusChain()) {
        afterReached = afterReached || widget == after;
        if (widget->objectName() != QStringLiteral("chatMessage.copy")) {
            continue;
        }
        const auto* row = qobject_cast<const TolmChatMessageView*>(widget->parentWidget()->parentWidget());
        ASSERT_NE(row, nullptr);
        order.append(row->message().id.mid(1).toInt());
        copiesAfter += afterReached ? 1 : 0;
    }
    int copies = 0;
    for (const TolmChatMessageView* row : transcript->liveRows()) {
        copies += row->copyButton() != nullptr ? 1 : 0;
    }
    ASSERT_GT(copies, 8);
    std::string shown;
    for (const int index : order) {
        shown += std::to_string(index) + " ";
    }
    EXPECT_EQ(order.size(), copies) << shown;
    EXPECT_TRUE(std::is_sorted(order.cbegin(), order.cend())) << shown;
    EXPECT_EQ(copiesAfter, 0) << shown;

    // From the top, Tab goes through the copy control of every reply in turn, scrolling each into view, and
    // then on to the field after the chat.
    scrollUp();
    QApplication::processEvents();
    QApplication::setActiveWindow(window.get());
    before->setFocus(Qt::TabFocusReason);
    QList<int> visited;
    for (int press = 0; press < 400 && QApplication::focusWidget() != after; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (focused != nullptr && focused->objectName() == QStringLiteral("chatMessage.copy")) {
            const auto* row =
                qobject_cast<const TolmChatMessageView*>(focused->parentWidget()->parentWidget());
            visited.append(row->message().id.mid(1).toInt());
            EXPECT_TRUE(transcript->viewport()->rect().contains(
                QRect(focused->mapTo(transcript->viewport(), QPoint(0, 0)), focused->size())))
                << visited.last();
        }
    }
    QList<int> replies;
    for (int index = 1; index < 400; index += 2) {
        replies.append(index);
    }
    EXPECT_EQ(visited, replies);
    EXPECT_EQ(QApplication::focusWidget(), after);

    // Scrolled far from the control that has focus, the chat stays where it was scrolled to.
    transcript->liveRows().last()->copyButton()->setFocus(Qt::TabFocusReason);
    scrollUp();
    QApplication::processEvents();
    EXPECT_EQ(transcript->scrollPosition(), 0);
}

// Every text a screen reader can reach from `node` down, in the order it reaches them.
QString accessibleText(QAccessibleInterface* node) {
    QString text = node->text(QAccessible::Name) + u'\n' + node->text(QAccessible::Value) + u'\n';
    if (QAccessibleTextInterface* content = node->textInterface()) {
        text += content->text(0, content->characterCount()) + u'\n';
    }
    for (int index = 0; index < node->childCount(); ++index) {
        if (QAccessibleInterface* child = node->child(index)) {
            text += accessibleText(child);
        }
    }
    return text;
}

// The element under `node` that stands for `object`, found as a screen reader would: from the top down.
QAccessibleInterface* findElement(QAccessibleInterface* node, const QObject* object) {
    if (node->object() == object) {
        return node;
    }
    for (int index = 0; index < node->childCount(); ++index) {
        QAccessibleInterface* child = node->child(index);
        QAccessibleInterface* found = child != nullptr ? findElement(child, object) : nullptr;
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

struct ReaderRow {
    const char* name;
    // Whether the screen reader was on before the chat was shown, or started while it was.
    bool onFromTheStart;
    friend void PrintTo(const ReaderRow& row, std::ostream* out) { *out << row.name; }
};

class ChatTranscriptReaderTest : public ChatTranscriptTest,
                                 public ::testing::WithParamInterface<ReaderRow> {};

// While a screen reader is on, the text of every message of a long chat can be reached, in the order of the
// chat, however far it is from what is shown; the parts of a long reply stand together and each is named as
// a part of that reply.
TEST_P(ChatTranscriptReaderTest, EveryMessageOfALongChatCanBeReadInOrder) {
    QList<TolmChatMessage> messages = history(2000);
    // A few long replies, the last message among them, each with steps of its own.
    const QList<int> longReplies = {1, 401, 1201, 1999};
    for (const int index : longReplies) {
        messages[index].content.text =
            longReply(20'000).replace(QStringLiteral("Step "), QStringLiteral("Reply %1 step ").arg(index));
    }
    std::optional<AssistiveTechnologyOn> reader;
    if (GetParam().onFromTheStart) {
        reader.emplace();
    }
    store.setMessages(messages);
    show();
    if (!reader) {
        reader.emplace();
        QApplication::processEvents();
    }
    ASSERT_TRUE(QAccessible::isActive());

    QAccessibleInterface* list =
        findElement(QAccessible::queryAccessibleInterface(transcript.get()), transcript->viewport());
    ASSERT_NE(list, nullptr);
    QStringList children;
    for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface* child = list->child(index);
        children.append(child != nullptr ? accessibleText(child) : QString());
    }
    // What each message is known by, and for a long reply the steps it reads, in order.
    QStringList unread;
    QStringList outOfOrder;
    QStringList split;
    QStringList misnamed;
    int at = 0;
    for (int index = 0; index < messages.size(); ++index) {
        const bool user = index % 2 == 0;
        const bool isLong = longReplies.contains(index);
        const QString mark = isLong ? QStringLiteral("Reply %1 step 0 ").arg(index)
                             : user ? QStringLiteral("Question %1?").arg(index)
                                    : QStringLiteral("Answer %1,").arg(index);
        int found = at;
        while (found < children.size() && !children.at(found).contains(mark)) {
            ++found;
        }
        if (found == children.size()) {
            const bool elsewhere = std::any_of(children.cbegin(), children.cend(),
                                               [&](const QString& text) { return text.contains(mark); });
            (elsewhere ? outOfOrder : unread).append(mark);
            continue;
        }
        at = found;
        QAccessibleInterface* element = list->child(found);
        EXPECT_FALSE(element->state().invisible) << mark.toStdString();
        if (!isLong) {
            continue;
        }
        // The reply's elements stand together, read its steps in order and each is named as a part of it.
        const QString own = QStringLiteral("Reply %1 step ").arg(index);
        qsizetype end = found;
        QString read;
        while (end < children.size() && children.at(end).contains(own)) {
            read += children.at(end);
            ++end;
        }
        at = int(end - 1);
        for (qsizetype part = found; end - found > 1 && part < end; ++part) {
            QAccessibleInterface* piece = list->child(int(part));
            const QString name =
                QStringLiteral("Reply, part %1 of %2").arg(part - found + 1).arg(end - found);
            if (piece->text(QAccessible::Name) != name && piece->text(QAccessible::Description) != name) {
                misnamed.append(name + QStringLiteral(" of reply %1").arg(index));
            }
        }
        qsizetype position = 0;
        for (int step = 0; messages.at(index).content.text.contains(QStringLiteral("step %1 ").arg(step));
             ++step) {
            position = read.indexOf(own + QString::number(step) + u' ', position);
            if (position < 0) {
                split.append(own + QString::number(step));
                break;
            }
        }
        EXPECT_FALSE(read.contains(QStringLiteral("Question %1?").arg(index + 1))) << mark.toStdString();
    }
    EXPECT_TRUE(unread.isEmpty()) << unread.size() << " unread, first: "
                                  << unread.mid(0, 5).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(outOfOrder.isEmpty())
        << outOfOrder.size()
        << " out of order, first: " << outOfOrder.mid(0, 5).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(split.isEmpty()) << "replies not read whole and in order: "
                                 << split.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(misnamed.isEmpty()) << "parts not named: "
                                    << misnamed.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Readers, ChatTranscriptReaderTest,
                         ::testing::Values(ReaderRow{"OnFromTheStart", true},
                                           ReaderRow{"StartedWhileTheChatIsShown", false}),
                         [](const ::testing::TestParamInfo<ReaderRow>& info) { return info.param.name; });

} // namespace
