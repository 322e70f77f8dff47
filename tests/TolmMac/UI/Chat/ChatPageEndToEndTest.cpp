/*
 * Runs one chat exchange through the real page, stores, client and HTTP transport against a local
 * service, from typing in the composer to the text drawn in the transcript. The fixture builds
 * client, chat store, page store and page in that order, each on top of the one before. The test
 * scripts a reply that stops halfway, checks the page at that point, and lets the reply finish.
 * The message history must be in the service before the reply resumes, because the page ends by
 * showing what it reads back.
 */
#include "TolmMac/Chat/TolmChatClient.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/Support/HttpTransport.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatTranscript.h"
#include "TolmMac/UI/Chat/TolmChatPageStore.h"
#include "TolmMac/UI/Chat/TolmChatPageView.h"
#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"
#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"
#include "testsupport/UI/Home/FakeHomeModels.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using namespace tolm;
using namespace tolm::testing;
using tolm::devservice::ChatReplyScript;
using tolm::devservice::DevService;

// The page over the real chat store and client, against the stand-in on loopback.
class ChatPageEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.chat().seedThread({{"id", "thread-a"}, {"title", "Alpha"}});
        auto client =
            std::make_shared<TolmChatClient>(transport, service.origin(), [](bool) -> QCoro::Task<QString> {
                co_return QStringLiteral("token");
            });
        chat = std::make_unique<TolmChatStore>(client, clock);
        chat->reset(QStringLiteral("user-1"));
        store = std::make_unique<TolmChatPageStore>(*chat);
        host.setWindowActive(false);
        page = std::make_unique<TolmChatPageView>(ChatPageModels{
            *store, host, HomeViewModels{feed, commands, awake, tools, clock, QStringLiteral("/Users/ada")},
            clock, clock});
        page->resize(1220, 800);
        page->show();
    }

    // Waits until no send or load is running, so that no request is cut off while it still uses
    // the store, the transport or the service. The page goes first, as it is built on models that
    // the fixture destroys later.
    void TearDown() override {
        EXPECT_TRUE(waitUntil(
            [&] { return !chat->sending() && !chat->loadingMessages() && !chat->loadingThreads(); }));
        page.reset();
    }

    // The text of the transcript's last row, as drawn.
    QString lastShownText() const {
        // An empty string stands for a missing transcript, row or body, so waitUntil can poll this
        // before anything has been drawn.
        ChatTranscript* transcript = page->transcript();
        if (!transcript || transcript->rowCount() == 0) {
            return QString();
        }
        TolmChatMessageView* row = transcript->rowView(transcript->rowCount() - 1);
        return row && row->body() ? row->body()->text() : QString();
    }

    // Members are destroyed in reverse order, so the clock outlives the service and transport
    // built on it, and the chat store outlives the page store that wraps it.
    ManualClock clock;
    DevService service{clock};
    HttpTransport transport{clock};
    std::unique_ptr<TolmChatStore> chat;
    std::unique_ptr<TolmChatPageStore> store;
    FakeChatPageHost host;
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    FakeHomeAwake awake;
    FakeAssistantToolsFeed tools;
    std::unique_ptr<TolmChatPageView> page;
};

TEST_F(ChatPageEndToEndTest, AMessageSentFromTheComposerHasItsReplyStreamedIntoTheTranscript) {
    // The page fetched the chat list by itself.
    ASSERT_TRUE(waitUntil([&] { return chat->threads().size() == 1 && !chat->loadingThreads(); }));
    EXPECT_TRUE(page->empty());

    ChatReplyScript reply;
    reply.event({{"type", "start"}, {"userMessageId", "question"}, {"assistantMessageId", "answer"}});
    reply.event({{"type", "delta"}, {"text", "Hello from "}});
    // The stream stops here until resumeReply, which gives the test a steady half-finished reply
    // to look at.
    reply.pause();
    reply.event({{"type", "delta"}, {"text", "the stand-in."}});
    reply.event({{"type", "done"}});
    service.chat().scriptReply(reply);

    auto* input = page->findChild<QTextEdit*>(QStringLiteral("chatComposer.input"));
    ASSERT_NE(input, nullptr);
    QTest::keyClicks(input, QStringLiteral("Hi there"));
    EXPECT_EQ(chat->draft(), QStringLiteral("Hi there"));
    // Cleared first, so that the check after the click proves that sending turned it on.
    page->state().set(ChatPageState::Flag::followingReply, false);
    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("chatComposer.send")), Qt::LeftButton);
    EXPECT_TRUE(page->state().get(ChatPageState::Flag::followingReply));

    // Mid-reply: the transcript shows the question, the text so far and the activity line.
    ASSERT_TRUE(waitUntil([&] { return lastShownText() == QStringLiteral("Hello from "); }));
    ASSERT_NE(page->transcript(), nullptr);
    EXPECT_FALSE(page->empty());
    EXPECT_TRUE(page->transcript()->activityRow()->isVisible());
    EXPECT_TRUE(page->transcript()->atEnd());

    // What the service keeps of the exchange, read back once the reply has ended.
    const auto kept = [](const char* id, const char* role, const char* text) {
        // The ids repeat those of the scripted start event. Order comes from seq: "question" gets
        // 1 and the other id, "answer", gets 2.
        return QJsonObject{{"id", id},
                           {"seq", QString(id) == "question" ? 1 : 2},
                           {"role", role},
                           {"kind", "text"},
                           {"status", "complete"},
                           {"content", QJsonObject{{"text", text}}}};
    };
    service.chat().seedMessages(
        chat->selectedID(),
        {kept("question", "user", "Hi there"), kept("answer", "assistant", "Hello from the stand-in.")});
    service.chat().resumeReply();
    // The reply ends and the chat's history is read again; what is shown then is what the service kept.
    ASSERT_TRUE(waitUntil([&] {
        return !chat->sending() && !chat->loadingMessages() &&
               lastShownText() == QStringLiteral("Hello from the stand-in.");
    }));
    EXPECT_FALSE(page->transcript()->activityRow()->isVisible());
    const QList<TolmChatMessageView*> rows = page->transcript()->liveRows();
    // Rows are counted from the end: the reply is last and the question is just before it,
    // whatever else stands above.
    ASSERT_GE(rows.size(), 2);
    EXPECT_TRUE(TolmChatMessageView::isUser(rows.at(rows.size() - 2)->message()));
    EXPECT_EQ(rows.at(rows.size() - 2)->message().content.text, QStringLiteral("Hi there"));
    EXPECT_NE(rows.last()->copyButton(), nullptr);
}

} // namespace
