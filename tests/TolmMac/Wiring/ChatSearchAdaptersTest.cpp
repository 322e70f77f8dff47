/*
 * Checks two thin adapters that let the chat search work on the real application model: one for
 * the user, pages and panel, the other for searching and starting chats. Calls go in through an
 * adapter and the effect is read from the model, or the other way round for the user.
 */
#include "TolmCore/Error.h"
#include "TolmMac/App/AppModelFixture.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/UI/Chat/TolmChatSearchStore.h"
#include "TolmMac/Wiring/AppModelChatSearchHost.h"
#include "testsupport/App/ModelStateWriter.h"

#include <QSignalSpy>

namespace tolm {
namespace {

class ChatSearchAdaptersTest : public testing::AppModelFixture {};

TEST_F(ChatSearchAdaptersTest, TheHostReadsAndWritesTheApplicationModel) {
    AppModel& model = build();
    AppModelChatSearchHost host(model);
    QSignalSpy userChanges(&host, &ChatSearchHost::userChanged);
    EXPECT_EQ(host.userID(), std::nullopt);
    const AuthUser ada{QStringLiteral("user-ada"), QStringLiteral("ada@example.com"), std::nullopt,
                       std::nullopt};
    testing::ModelStateWriter(model).setAccount(AccountState::signedIn(ada));
    EXPECT_EQ(host.userID(), QStringLiteral("user-ada"));
    // At least one signal is asked for, not exactly one, so the number of steps in a sign-in stays
    // free.
    EXPECT_GE(userChanges.count(), 1);

    // The panel is opened and the page moved off home first, so that each call below has something
    // to change.
    model.setShowingChatSearch(true);
    model.setPage(AppPage::sessions);
    host.showHome();
    EXPECT_EQ(model.page(), AppPage::home);
    host.showSettings();
    EXPECT_EQ(model.page(), AppPage::settings);
    host.closeSearch();
    EXPECT_FALSE(model.showingChatSearch());
}

TEST_F(ChatSearchAdaptersTest, TheStoreAdapterPassesOnSearchesAndNewChats) {
    AppModel& model = build();
    TolmChatSearchStore store(model.chat());
    EXPECT_FALSE(store.sending());
    // Nobody is signed in: the chat store refuses to search.
    EXPECT_THROW(testing::runTask(store.searchThreads(QString(), std::nullopt)), Cancelled);
    // A new chat shows itself as a change of the selected id, and needs no signed-in user.
    const QString before = model.chat().selectedID();
    store.newChat();
    EXPECT_NE(model.chat().selectedID(), before);
}

} // namespace
} // namespace tolm
