/*
 * Follows a task card in a chat reply from the seeded chat service, through the model's chat
 * store, to the home page. The test opens the window, waits for the threads, selects the first and
 * then refreshes the card twice, with the task finished on the service in between. Loading is
 * asynchronous, so each step waits for the state that the next one needs.
 */
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/UI/Chat/TolmChatPageView.h"
#include "TolmMac/UI/Chat/TolmComputerTaskView.h"
#include "TolmMac/UI/Shell/MainShell.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "TolmMac/Wiring/AppModelPages.h"
#include "TolmMac/Wiring/AppModelShell.h"
#include "WiredWindowFixture.h"
#include "testsupport/UI/Chat/TaskChatSeed.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QLabel>

namespace tolm::testing {
namespace {

// The home page as the window builds it over the application model shows a reply's task card, fed by the
// model's chat store against the stand-in.
class WiredTaskCardTest : public WiredWindowFixture {
protected:
    // Lets the chat's outstanding loads end before anything is destroyed. The window goes first
    // because it was built on the pages and the shell, then the pages, which were given the shell,
    // and the shell last.
    void TearDown() override {
        EXPECT_TRUE(waitUntil([&] {
            const TolmChatStore& chat = model->chat();
            return !chat.loadingThreads() && !chat.loadingMessages() &&
                   !chat.taskFeeds().value(QStringLiteral("codex:") + seed.taskId).loading;
        }));
        window.reset();
        pages.reset();
        shell.reset();
    }

    // Looked up afresh on each call, and null until the card has been built, so wait conditions
    // can test for its arrival.
    TolmComputerTaskView* card() const {
        return window->findChild<TolmComputerTaskView*>(QStringLiteral("chat.task.") + seed.taskId);
    }
    QString status() const {
        TolmComputerTaskView* shown = card();
        // An empty text while there is no card keeps a wait on the status polling instead of
        // failing on a null card.
        return shown ? requireChild<QLabel>(shown, QStringLiteral("chat.task.status"))->text() : QString();
    }

    TaskChatSeed seed;
};

TEST_F(WiredTaskCardTest, TheHomePageShowsAReplysTaskCardAndItsRefreshReachesTheService) {
    AppModel& model = signedIn();
    // The chat is seeded before the window opens, so the thread is already there when the page
    // loads its list.
    seed.seed(stand.chat());
    open(model);
    ASSERT_NE(shown<TolmChatPageView>(), nullptr);

    // The next step takes the first thread, which requires a list that is not empty and has
    // finished loading.
    ASSERT_TRUE(
        waitUntil([&] { return !model.chat().threads().isEmpty() && !model.chat().loadingThreads(); }));
    runTask(model.chat().select(model.chat().threads().first()));
    ASSERT_TRUE(waitUntil([&] { return !model.chat().loadingMessages() && card() != nullptr; }));

    auto* refresh = card()->findChild<QAbstractButton*>(QStringLiteral("chat.task.refresh"));
    EXPECT_EQ(refresh->accessibleName(), QStringLiteral("Refresh Codex task"));
    // A click on a disabled button does nothing, so each refresh waits for the button to be
    // enabled. The same pointer serves both refreshes, which relies on the card being updated in
    // place and not rebuilt.
    ASSERT_TRUE(waitUntil([&] { return refresh->isEnabled(); }));
    refresh->click();
    ASSERT_TRUE(waitUntil([&] { return status() == QStringLiteral("Working"); }));

    // Changes the task on the service; the second refresh is there to bring the new status to the
    // card.
    seed.finish(stand.chat());
    ASSERT_TRUE(waitUntil([&] { return refresh->isEnabled(); }));
    refresh->click();
    ASSERT_TRUE(waitUntil([&] { return status() == QStringLiteral("Completed"); }));
}

} // namespace
} // namespace tolm::testing
