#include "TolmMac/UI/Chat/TolmChatMessageView.h"

#include "TolmMac/UI/Chat/ChatAttachmentStrip.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "testsupport/UI/Chat/FakeChatPage.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace tolm;
using tolm::testing::chatMessage;

TolmChatAttachment file() {
    return TolmChatAttachment{QStringLiteral("a1"), QStringLiteral("notes.txt"), QStringLiteral("text/plain"),
                              QStringLiteral("aGk=")};
}

TolmChatMessage withTask(TolmChatMessage message) {
    TolmChatToolCall call;
    call.id = QStringLiteral("call-1");
    call.activity = TolmComputerTaskReference{QStringLiteral("computer_task"), QStringLiteral("t1"),
                                              QStringLiteral("codex")};
    message.content.toolCalls = {call};
    return message;
}

struct Variant {
    const char* name;
    TolmChatMessage message;
    const char* layout;
    bool bubble;
    bool body;
    bool copy;
    bool interrupted;
    int strips;
};

QList<Variant> variants() {
    TolmChatMessage filesOnly = chatMessage("u2", "user", "");
    filesOnly.content.attachments = {file()};
    TolmChatMessage spaces = chatMessage("u3", "user", "   ");
    TolmChatMessage replyWithFile = chatMessage("r5", "assistant", "Here it is.");
    replyWithFile.content.attachments = {file()};
    // The kind never chooses the layout: the role alone does.
    TolmChatMessage userCard = chatMessage("u4", "user", "Hi");
    userCard.kind = QStringLiteral("card");
    TolmChatMessage replyVoice = chatMessage("r9", "assistant", "Hello");
    replyVoice.kind = QStringLiteral("voice");
    return {
        {"user of another kind", userCard, "user", true, false, false, false, 0},
        {"reply of another kind", replyVoice, "reply", false, true, true, false, 0},
        {"user text", chatMessage("u1", "user", "Hi", "failed"), "user", true, false, false, false, 0},
        {"user files only", filesOnly, "user", false, false, false, false, 1},
        {"user spaces", spaces, "user", true, false, false, false, 0},
        {"role in another case", chatMessage("r0", "User", "Hi"), "reply", false, true, true, false, 0},
        {"reply", chatMessage("r1", "assistant", "Hello"), "reply", false, true, true, false, 0},
        {"streaming", chatMessage("r2", "assistant", "Hel", "streaming"), "reply", false, true, false, false,
         0},
        {"failed", chatMessage("r3", "assistant", "Hel", "failed"), "reply", false, true, true, true, 0},
        {"error", chatMessage("r4", "assistant", "Hel", "error"), "reply", false, true, true, true, 0},
        {"interrupted", chatMessage("r6", "assistant", "", "interrupted"), "reply", false, false, false, true,
         0},
        {"other status", chatMessage("r7", "assistant", "Hel", "complete"), "reply", false, true, true, false,
         0},
        {"with file", replyWithFile, "reply", false, true, true, false, 1},
        {"task line only", withTask(chatMessage("r8", "assistant", "Codex is working on it.")), "reply",
         false, false, false, false, 0},
    };
}

TEST(TolmChatMessageViewTest, DrawsEachRoleKindAndStatus) {
    for (const Variant& variant : variants()) {
        TolmChatMessageView view(variant.message);
        view.resize(700, view.heightForWidth(700));
        EXPECT_EQ(view.property("layout").toString(), QLatin1String(variant.layout)) << variant.name;
        EXPECT_EQ(view.bubble() != nullptr, variant.bubble) << variant.name;
        EXPECT_EQ(view.body() != nullptr, variant.body) << variant.name;
        EXPECT_EQ(view.copyButton() != nullptr, variant.copy) << variant.name;
        EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("chatMessage.interrupted")) != nullptr,
                  variant.interrupted)
            << variant.name;
        EXPECT_EQ(view.findChildren<ChatAttachmentStrip*>().size(), variant.strips) << variant.name;
        const bool showsSomething =
            variant.bubble || variant.body || variant.strips > 0 || variant.interrupted;
        EXPECT_EQ(view.heightForWidth(700) > 0, showsSomething) << variant.name;
    }
}

TEST(TolmChatMessageViewTest, LinksOnlyWebSourcesAndNamesThemByTitleThenHost) {
    TolmChatMessage reply = chatMessage("r1", "assistant", "See these.");
    reply.content.sources = {
        TolmChatSource{QStringLiteral("https://example.com/a"), QStringLiteral("Example A")},
        TolmChatSource{QStringLiteral("HTTP://docs.example.org/b"), QStringLiteral("")},
        TolmChatSource{QStringLiteral("javascript:alert(1)"), QStringLiteral("Click")},
        TolmChatSource{QStringLiteral("file:///etc/passwd"), QStringLiteral("Passwords")},
        TolmChatSource{QStringLiteral("https://user:secret@example.com/"), QStringLiteral("Secret")},
        TolmChatSource{QStringLiteral("mailto:ada@example.com"), QStringLiteral("Mail")},
    };
    reply.content.phoneDetails = true;
    TolmChatMessageView view(reply);
    const QList<QWidget*> links = view.findChildren<QWidget*>(QStringLiteral("chatMessage.source"));
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links.at(0)->accessibleName(), QStringLiteral("Example A"));
    EXPECT_EQ(links.at(1)->accessibleName(), QStringLiteral("docs.example.org"));
    EXPECT_EQ(links.at(0)->property("url").toUrl(), QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("chatMessage.phoneOnly")), nullptr);
}

TEST(TolmChatMessageViewTest, CopiesTheReplyAsWrittenAndAppearsOnceStreamingEnds) {
    const QString text = QStringLiteral("Run this:\n\n```sh\nls -la\n```\n**Done**.");
    TolmChatMessageView view(chatMessage("r1", "assistant", text, "streaming"));
    view.resize(700, 400);
    EXPECT_EQ(view.copyButton(), nullptr);
    ChatMessageBody* body = view.body();
    view.setMessage(chatMessage("r1", "assistant", text + QStringLiteral(" More."), "streaming"));
    // A growing reply keeps its body.
    EXPECT_EQ(view.body(), body);
    view.setMessage(chatMessage("r1", "assistant", text, "complete"));
    ASSERT_NE(view.copyButton(), nullptr);
    EXPECT_EQ(view.copyButton()->accessibleName(), QStringLiteral("Copy reply"));
    QTest::mouseClick(view.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

// A hash pasted whole stays inside the bubble: it breaks anywhere instead of widening the bubble.
TEST(TolmChatMessageViewTest, AWideWordInTheUsersBubbleWrapsWithinIt) {
    TolmChatMessageView view(
        chatMessage("u1", "user", QString(300, u'f') + QStringLiteral(" end"), "complete"));
    constexpr int width = 600;
    view.resize(width, view.heightForWidth(width));
    view.show();
    QApplication::processEvents();
    auto* bubble = qobject_cast<QTextEdit*>(view.bubble());
    ASSERT_NE(bubble, nullptr);
    EXPECT_LE(bubble->geometry().right(), width);
    EXPECT_LE(bubble->document()->size().width(), bubble->width());
    EXPECT_GT(bubble->document()->firstBlock().layout()->lineCount(), 2);
    EXPECT_EQ(bubble->height(), int(std::ceil(bubble->document()->size().height())));
    EXPECT_EQ(bubble->toPlainText().toStdString(),
              (QString(300, u'f') + QStringLiteral(" end")).toStdString());
}

TEST(ChatMessageBodyGrowthTest, AGrowingTextKeepsTheBlocksBeforeItsTail) {
    ChatMessageBody body(QStringLiteral("First paragraph.\n\n```cpp\nint a;\n```\n\nSecond"));
    body.resize(600, 400);
    const QList<QWidget*> before = body.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(before.size(), 3);
    body.setText(QStringLiteral("First paragraph.\n\n```cpp\nint a;\n```\n\nSecond paragraph grows"));
    const QList<QWidget*> after = body.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.at(0), before.at(0));
    EXPECT_EQ(after.at(1), before.at(1));
    ChatMessageBody fresh(body.text());
    EXPECT_EQ(fresh.findChildren<QLabel*>().size(), body.findChildren<QLabel*>().size());
}

} // namespace
