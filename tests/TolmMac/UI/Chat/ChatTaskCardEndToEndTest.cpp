/*
 * Runs a chat page against a local service and checks that a task card follows its task from
 * unchecked to working to completed. SetUp seeds the service, then stacks the client, chat store,
 * page store, task feeds and page on top of it, so what the card shows has come over HTTP. The
 * test drives time through one shared manual clock and polls with waitUntil, because replies
 * arrive asynchronously. TearDown lets running loads end before the page goes.
 */
#include "TolmMac/Chat/TolmChatClient.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/Support/HttpTransport.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "TolmMac/UI/Chat/ChatTranscript.h"
#include "TolmMac/UI/Chat/TolmChatPageStore.h"
#include "TolmMac/UI/Chat/TolmChatPageView.h"
#include "TolmMac/UI/Chat/TolmChatTaskFeeds.h"
#include "TolmMac/UI/Chat/TolmComputerTaskView.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"
#include "testsupport/UI/Chat/FakeChatPage.h"
#include "testsupport/UI/Chat/TaskChatSeed.h"
#include "testsupport/UI/Home/FakeAssistantToolsFeed.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace {

using namespace tolm;
using namespace tolm::testing;
using tolm::devservice::DevService;

// Shared by the service's seeding and the card lookups, so both use the same task id.
const TaskChatSeed seed;

// The page with its task cards over the real chat store and client, against the stand-in on loopback.
class ChatTaskCardEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Started before the client is built, which takes the service's origin; a failed start
        // ends SetUp here and gtest skips the test body.
        ASSERT_TRUE(service.start());
        seed.seed(service.chat());
        auto client =
            std::make_shared<TolmChatClient>(transport, service.origin(), [](bool) -> QCoro::Task<QString> {
                co_return QStringLiteral("token");
            });
        chat = std::make_unique<TolmChatStore>(client, clock);
        chat->reset(QStringLiteral("user-1"));
        store = std::make_unique<TolmChatPageStore>(*chat);
        feeds = std::make_unique<TolmChatTaskFeeds>(*chat);
        ChatPageModels models{
            *store, host, HomeViewModels{feed, commands, awake, tools, clock, QStringLiteral("/Users/ada")},
            clock, clock};
        // The factory reads feeds through this each time it is called, so feeds has to exist
        // before the page can ask for a card. It must be set before models is moved into the page.
        models.taskCards = [this](const TolmComputerTaskReference& reference) -> QWidget* {
            return new TolmComputerTaskView(reference, *feeds, clock, clock);
        };
        page = std::make_unique<TolmChatPageView>(std::move(models));
        page->resize(1220, 800);
        page->show();
    }

    void TearDown() override {
        // Messages, threads and this task's feed can each still be loading when the test ends; the
        // page is kept until all three are idle.
        EXPECT_TRUE(waitUntil([&] {
            return !chat->loadingMessages() && !chat->loadingThreads() &&
                   !chat->taskFeeds().value(reference().id()).loading;
        }));
        page.reset();
    }

    TolmComputerTaskReference reference() const {
        return TolmComputerTaskReference{QStringLiteral("computer_task"), seed.taskId,
                                         QStringLiteral("codex")};
    }
    // Null until the transcript has made the row that holds the card, so callers wait for it
    // first.
    TolmComputerTaskView* card() const {
        return page->findChild<TolmComputerTaskView*>("chat.task." + seed.taskId);
    }
    // An empty string stands for a missing card, which lets waitUntil poll this before the card
    // exists.
    QString status() const {
        TolmComputerTaskView* shown = card();
        return shown ? requireChild<QLabel>(shown, QStringLiteral("chat.task.status"))->text() : QString();
    }

    // Members are destroyed in reverse order: the page goes before the stores it refers to, and
    // the clock outlives everything built on it.
    ManualClock clock;
    DevService service{clock};
    HttpTransport transport{clock};
    std::unique_ptr<TolmChatStore> chat;
    std::unique_ptr<TolmChatPageStore> store;
    std::unique_ptr<TolmChatTaskFeeds> feeds;
    FakeChatPageHost host;
    FakeHomeFeed feed;
    FakeHomeCommands commands;
    FakeHomeAwake awake;
    FakeAssistantToolsFeed tools;
    std::unique_ptr<TolmChatPageView> page;
};

TEST_F(ChatTaskCardEndToEndTest, TheActivityLoopAndTheCardsRefreshKeepTheCardCurrent) {
    // The thread list has to be loaded first, since first() needs a non-empty list.
    ASSERT_TRUE(waitUntil([&] { return chat->threads().size() == 1 && !chat->loadingThreads(); }));
    runTask(chat->select(chat->threads().first()));
    ASSERT_TRUE(waitUntil([&] { return !chat->loadingMessages() && card() != nullptr; }));
    // The reply's text only repeats the task's progress line, so the card stands alone.
    EXPECT_EQ(page->transcript()->rowView(1)->body(), nullptr);

    // The clock has not been advanced yet, so the card still shows its text from before the first
    // check.
    EXPECT_EQ(status(), QStringLiteral("Checking task\u2026"));

    // The page's activity loop checks the task on its next pass.
    clock.advance(TolmChatPageView::activityPeriod);
    ASSERT_TRUE(waitUntil([&] { return status() == QStringLiteral("Working"); }));
    EXPECT_EQ(requireChild<ChatMessageBody>(card(), QStringLiteral("chat.task.latest"))->text(),
              QStringLiteral("Reading the failing test"));

    // This changes only the service. The clock is not advanced again, so the click below is what
    // brings the finished state to the card.
    seed.finish(service.chat());
    QAbstractButton* refresh = card()->findChild<QAbstractButton*>(QStringLiteral("chat.task.refresh"));
    // Qt ignores click() on a disabled button, so clicking too early would leave the wait for
    // "Completed" to fail.
    ASSERT_TRUE(waitUntil([&] { return refresh->isEnabled(); }));
    refresh->click();
    ASSERT_TRUE(waitUntil([&] { return status() == QStringLiteral("Completed"); }));
    EXPECT_EQ(requireChild<SymbolView>(card(), QStringLiteral("chat.task.mark"))->symbol(),
              QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(requireChild<ChatMessageBody>(card(), QStringLiteral("chat.task.latest"))->text(),
              QStringLiteral("The test passes now."));
}

} // namespace
