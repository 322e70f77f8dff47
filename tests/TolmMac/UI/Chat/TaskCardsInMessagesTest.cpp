#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatTranscript.h"
#include "TolmMac/UI/Chat/TolmChatMessageView.h"
#include "TolmMac/UI/Chat/TolmComputerTaskView.h"
#include "testsupport/ManualClock.h"
#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/Chat/FakeChatTaskFeeds.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace {

using namespace tolm;
using namespace tolm::testing;

TolmChatMessage referring(TolmChatMessage message, const QList<TolmComputerTaskReference>& tasks) {
    message.content.toolCalls.clear();
    for (const TolmComputerTaskReference& reference : tasks) {
        TolmChatToolCall call;
        call.id = QStringLiteral("call-") + reference.taskId;
        call.activity = reference;
        message.content.toolCalls.append(call);
    }
    return message;
}

TEST(TaskCardsInMessagesTest, ACardKeepsItsStateWhileItsReplyIsRedrawn) {
    ManualClock clock;
    FakeChatTaskFeeds feeds;
    const TolmComputerTaskReference first = taskReference(QStringLiteral("codex"), QStringLiteral("t1"));
    const TolmComputerTaskReference second = taskReference(QStringLiteral("claude"), QStringLiteral("t2"));
    feeds.setFeed(first, taskFeed(TolmComputerTaskSnapshot::Status::running,
                                  {taskItem(QStringLiteral("a"), TolmComputerTaskSnapshot::Item::Kind::output,
                                            QStringLiteral("Reading"))},
                                  clock.nowMilliseconds()));
    int made = 0;
    const TolmChatMessage reply =
        referring(chatMessage(QStringLiteral("r1"), QStringLiteral("assistant"), QStringLiteral("On it."),
                              QStringLiteral("streaming")),
                  {first});
    TolmChatMessageView view(reply, [&](const TolmComputerTaskReference& reference) {
        ++made;
        return new TolmComputerTaskView(reference, feeds, clock, clock);
    });
    view.resize(700, view.heightForWidth(700));
    view.show();
    QPointer<TolmComputerTaskView> card =
        view.findChild<TolmComputerTaskView*>(QStringLiteral("chat.task.t1"));
    ASSERT_NE(card, nullptr);
    requireChild<QAbstractButton>(card, QStringLiteral("chat.task.expand"))->click();
    const int collapsedHeight = view.heightForWidth(700);

    // The reply ends and gains a second task: the whole message is laid out again, the first card stays.
    TolmChatMessage ended = referring(reply, {first, second});
    ended.status = std::nullopt;
    view.setMessage(ended);
    EXPECT_EQ(made, 2);
    ASSERT_FALSE(card.isNull());
    EXPECT_EQ(view.findChild<TolmComputerTaskView*>(QStringLiteral("chat.task.t1")), card.data());
    EXPECT_TRUE(card->expanded());
    EXPECT_TRUE(card->isVisibleTo(&view));
    EXPECT_NE(view.findChild<TolmComputerTaskView*>(QStringLiteral("chat.task.t2")), nullptr);
    EXPECT_GT(view.heightForWidth(700), collapsedHeight);

    // A reply that no longer refers to the task drops its card.
    view.setMessage(referring(ended, {second}));
    EXPECT_TRUE(card.isNull());
    EXPECT_EQ(view.findChildren<TolmComputerTaskView*>().size(), 1);
    EXPECT_EQ(made, 2);
}

TEST(TaskCardsInMessagesTest, OpeningACardsActivityInTheTranscriptMovesTheRowsBelowIt) {
    ManualClock clock;
    FakeChatTaskFeeds feeds;
    FakeChatPageStore store;
    ChatPageState state;
    const TolmComputerTaskReference task = taskReference(QStringLiteral("codex"), QStringLiteral("t1"));
    QList<TolmComputerTaskSnapshot::Item> items;
    for (int index = 0; index < 6; ++index) {
        items.append(taskItem(QString::number(index), TolmComputerTaskSnapshot::Item::Kind::output,
                              QStringLiteral("Step %1 of the fix").arg(index)));
    }
    feeds.setFeed(task, taskFeed(TolmComputerTaskSnapshot::Status::running, items, clock.nowMilliseconds()));
    store.setMessages({chatMessage(QStringLiteral("q"), QStringLiteral("user"), QStringLiteral("Fix it")),
                       referring(chatMessage(QStringLiteral("r"), QStringLiteral("assistant"),
                                             QStringLiteral("Codex is working on it.")),
                                 {task}),
                       chatMessage(QStringLiteral("q2"), QStringLiteral("user"), QStringLiteral("Thanks"))});
    ChatTranscript transcript(store, state, [&](const TolmComputerTaskReference& reference) {
        return new TolmComputerTaskView(reference, feeds, clock, clock);
    });
    transcript.resize(900, 2000);
    transcript.show();
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
    const int below = transcript.rowView(2)->geometry().top();
    auto* card = transcript.rowView(1)->findChild<TolmComputerTaskView*>(QStringLiteral("chat.task.t1"));
    ASSERT_NE(card, nullptr);
    requireChild<QAbstractButton>(card, QStringLiteral("chat.task.expand"))->click();
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
    EXPECT_GT(transcript.rowView(2)->geometry().top(), below + 6 * 20);
    EXPECT_LE(card->mapTo(transcript.rowView(1), QPoint(0, card->height())).y(),
              transcript.rowView(1)->height());
}

TEST(TaskCardsInMessagesTest, ARowScrolledFarAwayComesBackWithItsOpenCardAndSelection) {
    ManualClock clock;
    FakeChatTaskFeeds feeds;
    FakeChatPageStore store;
    ChatPageState state;
    const TolmComputerTaskReference task = taskReference(QStringLiteral("codex"), QStringLiteral("t1"));
    feeds.setFeed(task, taskFeed(TolmComputerTaskSnapshot::Status::running,
                                 {taskItem(QStringLiteral("a"), TolmComputerTaskSnapshot::Item::Kind::output,
                                           QStringLiteral("Reading the tests"))},
                                 clock.nowMilliseconds()));
    QList<TolmChatMessage> messages;
    for (int index = 0; index < 400; ++index) {
        messages.append(chatMessage(QStringLiteral("m%1").arg(index), QStringLiteral("user"),
                                    QStringLiteral("Question number %1, asked again?").arg(index)));
    }
    messages.append(referring(chatMessage(QStringLiteral("r"), QStringLiteral("assistant"),
                                          QStringLiteral("Codex is looking at the failing tests now.")),
                              {task}));
    store.setMessages(messages);
    ChatTranscript transcript(store, state, [&](const TolmComputerTaskReference& reference) {
        return new TolmComputerTaskView(reference, feeds, clock, clock);
    });
    transcript.resize(900, 600);
    transcript.show();
    const auto settle = [] {
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::processEvents();
        }
    };
    settle();
    const qsizetype last = transcript.rowCount() - 1;
    // The reply's prose is a read-only text view; its selection is what must come back.
    const auto selectableText = [](QWidget* row) -> QTextEdit* {
        for (QTextEdit* edit : row->findChildren<QTextEdit*>()) {
            if ((edit->textInteractionFlags() & Qt::TextSelectableByMouse) &&
                edit->toPlainText().contains(QStringLiteral("failing"))) {
                return edit;
            }
        }
        return nullptr;
    };
    ASSERT_NE(transcript.rowView(last), nullptr);
    requireChild<TolmComputerTaskView>(transcript.rowView(last))->setExpanded(true);
    QTextEdit* text = selectableText(transcript.rowView(last));
    ASSERT_NE(text, nullptr);
    QTextCursor selecting = text->textCursor();
    selecting.setPosition(6);
    selecting.setPosition(16, QTextCursor::KeepAnchor);
    text->setTextCursor(selecting);
    const QString selected = text->textCursor().selectedText();
    settle();

    transcript.verticalScrollBar()->setValue(0);
    settle();
    ASSERT_EQ(transcript.rowView(last), nullptr) << "the row is let go far from view";
    transcript.verticalScrollBar()->setValue(transcript.verticalScrollBar()->maximum());
    settle();

    ASSERT_NE(transcript.rowView(last), nullptr);
    const auto* card = transcript.rowView(last)->findChild<TolmComputerTaskView*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->expanded());
    text = selectableText(transcript.rowView(last));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textCursor().selectedText(), selected);
}

} // namespace
