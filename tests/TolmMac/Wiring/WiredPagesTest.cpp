#include "SessionsTestData.h"
#include "TolmMac/App/LoginItem.h"
#include "TolmMac/App/SessionActions.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/UI/Components/InfoRow.h"
#include "TolmMac/UI/Components/RowListView.h"
#include "TolmMac/UI/Components/SessionListModel.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/Switch.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Sessions/ApprovalsInbox.h"
#include "TolmMac/UI/Sessions/ApprovalsInboxModel.h"
#include "TolmMac/UI/Sessions/SessionDetail.h"
#include "TolmMac/UI/Sessions/SessionsPage.h"
#include "TolmMac/UI/Settings/ProfilePage.h"
#include "TolmMac/UI/Settings/SettingsPage.h"
#include "TolmMac/UI/Shell/AccountMenu.h"
#include "TolmMac/UI/Shell/IconRail.h"
#include "TolmMac/UI/Shell/MainShell.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/ProfileRailButton.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "TolmMac/Wiring/AppModelDecisionsFeed.h"
#include "TolmMac/Wiring/AppModelPages.h"
#include "TolmMac/Wiring/AppModelSessionCommands.h"
#include "TolmMac/Wiring/AppModelSessionsFeed.h"
#include "TolmMac/Wiring/AppModelSettings.h"
#include "TolmMac/Wiring/AppModelShell.h"
#include "WiredWindowFixture.h"
#include "testsupport/App/ModelStateWriter.h"
#include "testsupport/UI/RequireChild.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

namespace tolm::testing {
namespace {

using Kind = LinkState::Kind;
using SessionsTestData::pending;
using SessionsTestData::session;

using WiredPagesTest = WiredWindowFixture;

// Each route starts from a different page than the one it leads to, so a route that did nothing
// would leave the wrong page type showing and shown() would return null.
TEST_F(WiredPagesTest, TheRailTheGoMenuAndTheSettingsCommandReachTheBuiltPages) {
    AppModel& model = signedIn();
    open(model);
    // Every later lookup goes through rootView()->shell(), so the test stops here if the splash or
    // onboarding layer is still in front.
    ASSERT_EQ(window->rootView()->layer(), RootView::Layer::shell);

    window->command(QStringLiteral("go.sessions"))->trigger();
    EXPECT_EQ(model.page(), AppPage::sessions);
    EXPECT_NE(shown<SessionsPage>(), nullptr);

    window->command(QStringLiteral("command.settings"))->trigger();
    auto* settings = shown<SettingsPage>();
    ASSERT_NE(settings, nullptr);
    // A user without an email is expected to show an empty value, not to fail on an empty
    // optional.
    EXPECT_EQ(requireChild<InfoRow>(settings, QStringLiteral("signedInAs"))->valueLabel()->text(),
              user.email.value_or(QString()));

    QTest::mouseClick(window->rootView()->shell()->rail()->profileButton(), Qt::LeftButton);
    EXPECT_EQ(model.page(), AppPage::profile);
    ASSERT_NE(shown<ProfilePage>(), nullptr);
    // The search starts at the profile page, so an account menu elsewhere in the window would not
    // satisfy it.
    auto* account = shown<ProfilePage>()->findChild<AccountMenu*>(QStringLiteral("accountMenu"));
    ASSERT_NE(account, nullptr) << "the profile page carries the account menu";
    EXPECT_TRUE(account->isVisible());

    // The profile page is current at this point, so finding the sessions page afterwards proves
    // that the rail button itself switched back.
    QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("navigation.sessions")),
                      Qt::LeftButton);
    EXPECT_NE(shown<SessionsPage>(), nullptr);
}

// Follows one decision the whole way: seeded in the service, fetched by a refresh, clicked in the
// inbox, answered in the session detail, and gone from both model and inbox.
TEST_F(WiredPagesTest, AWaitingDecisionIsReviewedFromTheInboxAndAnsweredThroughTheService) {
    AppModel& model = signedIn();
    const MacSession here =
        session(QStringLiteral("s1"), QStringLiteral("Fix the build"), QStringLiteral("/work"),
                AssistantProvider::claude, MacSessionState::ready, thisMacId);
    MacSnapshot& macs = stand.macs().account(user.id).macs;
    macs.sessions = {here};
    macs.decisions = {pending(here, QStringLiteral("d1"), QStringLiteral("Run npm test?"))};
    runTask(model.refresh());
    open(model);
    window->command(QStringLiteral("go.sessions"))->trigger();
    auto* page = shown<SessionsPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->listModel()->rowCount(), 2) << "one folder header and its session";

    auto* inbox = page->findChild<ApprovalsInbox*>();
    ASSERT_TRUE(inbox->isVisible());
    // Item views take mouse events on their viewport, and visualRect gives viewport coordinates,
    // so the click has to be aimed there and not at the list widget. Row 0 is the single seeded
    // decision.
    RowListView* rows = inbox->list();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(inbox->model()->index(0)).center());
    // Choosing the decision opens the session it belongs to, which puts the answer buttons in the
    // detail used below.
    EXPECT_EQ(model.openSessionKey(), here.conversationKey());
    ASSERT_NE(page->detail(), nullptr);
    ASSERT_FALSE(page->showsPlaceholder());

    auto* allow = page->detail()->findChild<QAbstractButton*>(QStringLiteral("decision.choice.allow"));
    ASSERT_NE(allow, nullptr);
    QTest::mouseClick(allow, Qt::LeftButton);
    // Both halves are needed. The service records the answer before the model has finished with
    // it, so waiting for the answer alone could run the checks below while the decision is still
    // marked as being answered.
    ASSERT_TRUE(
        waitUntil([&] { return !stand.macs().answers().isEmpty() && model.answeringInbox().isEmpty(); }));
    EXPECT_EQ(stand.macs().answers().size(), 1);
    EXPECT_TRUE(model.pendingDecisions().isEmpty());
    EXPECT_FALSE(inbox->isVisible());
}

// The spies are attached before the first write, so the counts are totals for the whole test: a
// step that should be silent is one that leaves the previous number standing.
TEST_F(WiredPagesTest, TheSessionsFeedSpeaksOnlyWhenItsSliceChanged) {
    AppModel& model = build();
    AppModelSessionsFeed feed(model);
    QSignalSpy sessions(&feed, &SessionsFeed::sessionsChanged);
    QSignalSpy link(&feed, &SessionsFeed::linkChanged);
    QSignalSpy device(&feed, &SessionsFeed::thisDeviceChanged);

    MacSnapshot snapshot;
    snapshot.sessions = {session(QStringLiteral("s1"))};
    testing::ModelStateWriter(model).setSnapshot(snapshot);
    EXPECT_EQ(sessions.count(), 1);
    EXPECT_EQ(feed.sessions(), snapshot.sessions);
    // A new decision alone leaves the sessions as they were.
    snapshot.decisions = {pending(snapshot.sessions.first(), QStringLiteral("d1"))};
    testing::ModelStateWriter(model).setSnapshot(snapshot);
    EXPECT_EQ(sessions.count(), 1);

    // The feed reports only whether the link is connected, not each kind of link state. Connecting
    // still counts as not connected, so the count stays 0; connected makes it 1 and stopped makes
    // it 2.
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::connecting));
    EXPECT_EQ(link.count(), 0);
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::connected));
    EXPECT_TRUE(feed.linkConnected());
    testing::ModelStateWriter(model).setLink(LinkState::of(Kind::stopped));
    EXPECT_EQ(link.count(), 2);

    // The device id comes from the local config. The first reread takes it from unset to thisMacId
    // and signals once; the second finds the same id, so the count stays at 1.
    writeConfig();
    model.rereadLocal();
    EXPECT_EQ(feed.thisDeviceId(), thisMacId);
    EXPECT_EQ(device.count(), 1);
    model.rereadLocal();
    EXPECT_EQ(device.count(), 1);
}

// Covers the two directions between pages and model: the feed passes model changes outward, and
// the commands turn page actions into model changes.
TEST_F(WiredPagesTest, TheDecisionsFeedAndCommandsActOnTheModel) {
    AppModel& model = build();
    AppModelDecisionsFeed decisions(model);
    AppModelSessionCommands commands(model);
    QSignalSpy inbox(&decisions, &DecisionsFeed::inboxChanged);
    testing::ModelStateWriter(model).setAnsweringInbox({QStringLiteral("d1")});
    testing::ModelStateWriter(model).setInboxErrors(
        {{QStringLiteral("d2"), QStringLiteral("Could not send.")}});
    // The ids being answered and the inbox errors are separate writes to the model, but both
    // arrive through the same inboxChanged signal, hence two.
    EXPECT_EQ(inbox.count(), 2);
    EXPECT_EQ(decisions.answeringInbox(), QSet<QString>{QStringLiteral("d1")});
    EXPECT_EQ(decisions.inboxErrors().value(QStringLiteral("d2")), QStringLiteral("Could not send."));

    const MacSession listed = session(QStringLiteral("s1"));
    MacSnapshot snapshot;
    snapshot.sessions = {listed};
    testing::ModelStateWriter(model).setSnapshot(snapshot);
    // The snapshot lists only s1, so a decision for another session has nothing to open and ends
    // in a notice. The listed one comes second, so the page and key checked after it can only be
    // its doing.
    commands.review(pending(session(QStringLiteral("gone")), QStringLiteral("d9")));
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->text, SessionActions::sessionGone);
    commands.review(pending(listed, QStringLiteral("d1")));
    EXPECT_EQ(model.page(), AppPage::sessions);
    EXPECT_EQ(model.openSessionKey(), listed.conversationKey());
    // Nothing is connected: a follow-up is not sent.
    EXPECT_FALSE(commands.send(QStringLiteral("and the docs")));
}

// Builds the settings page without a window, so the test can pass its own function for opening
// addresses in place of the empty one that the window fixture uses.
TEST_F(WiredPagesTest, TheSettingsPageRemovesThisMacAndOpensOutsidePlacesThroughTheModel) {
    AppModel& model = signedIn();
    // The config gives the model this Mac's id and the refresh brings in the devices the service
    // lists. Both are done before the page is built, and the assertion on thisDevice() stops the
    // test if they did not meet.
    writeConfig();
    standInDevice();
    model.rereadLocal();
    runTask(model.refresh());
    ASSERT_TRUE(model.thisDevice().has_value());
    // The function handed to the pages captures this list by reference, so the list is declared
    // first and outlives them. The page has no parent; the unique_ptr owns it and destroys it
    // before the pages object that made it.
    QList<QUrl> opened;
    AppModelPages wired(model, clock, [&opened](const QUrl& url) { opened.append(url); });
    std::unique_ptr<QWidget> page(wired.page(AppPage::settings, nullptr));
    page->show();
    EXPECT_EQ(requireChild<InfoRow>(page, QStringLiteral("thisMac.name"))->valueLabel()->text(),
              QStringLiteral("Studio"));

    // Changed on the model after the page exists, so this checks that an open page follows the
    // model and not just that it starts out right.
    model.setAutomaticConnectorUpdates(false);
    EXPECT_FALSE(requireChild<SettingToggle>(page, QStringLiteral("automaticUpdates"))->isOn());
    AppRelease release;
    release.version = QStringLiteral("9.0.0");
    testing::ModelStateWriter(model).setUpdate(release);
    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("download")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("notificationSettings")),
                      Qt::LeftButton);
    // Two buttons were clicked but one address was recorded: the download button's. The other
    // click went to the notification settings fake, whose own counter is checked below.
    ASSERT_EQ(opened.size(), 1) << "the desktop's notification settings are no address";
    EXPECT_EQ(opened.at(0).path(), QStringLiteral("/macappdev"));
    EXPECT_EQ(opened.at(0).host(), stand.origin().host());
    EXPECT_EQ(notificationSettings.opened, 1);
    EXPECT_EQ(model.notice(), std::nullopt);
    // Where the desktop has no settings to open, the person is told where to look.
    notificationSettings.failure = QStringLiteral("Open your system settings and choose Notifications.");
    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("notificationSettings")),
                      Qt::LeftButton);
    // The fake counts attempts, so the failing one raises it from 1 to 2; the failure text then
    // becomes the notice word for word.
    EXPECT_EQ(notificationSettings.opened, 2);
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->text, *notificationSettings.failure);
    EXPECT_EQ(model.notice()->tone, Notice::Tone::warning);

    // This click only brings up the confirmation. The removal starts with the confirmation's own
    // button, which does not exist before this point.
    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("removeThisMac")), Qt::LeftButton);
    auto* settings = qobject_cast<SettingsPage*>(page.get());
    ASSERT_NE(settings->removeConfirmation(), nullptr);
    settings->removeConfirmation()
        ->findChild<QAbstractButton*>(QStringLiteral("removeConfirmation.remove"))
        ->click();
    ASSERT_TRUE(waitUntil([&] { return model.snapshot().devices.isEmpty(); }));
    EXPECT_TRUE(stand.macs().account(user.id).macs.devices.isEmpty());
    EXPECT_EQ(page->findChild<QAbstractButton*>(QStringLiteral("removeThisMac")), nullptr);
}

TEST_F(WiredPagesTest, TheSettingsPageLoginSwitchShowsWhatTheDesktopHoldsAndSaysWhenItRefused) {
    // shownAfter is the switch position expected after one click, and an empty notice means that
    // the person must be told nothing.
    struct Row {
        const char* name;
        bool refuses;
        bool shownAfter;
        std::optional<QString> notice;
    };
    const Row rows[] = {{"registered", false, true, std::nullopt},
                        {"refused", true, false, LoginItem::changeFailed}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh fake before its model is built. Without that, calls would still
        // hold the first row's entry and the comparison with a single true would fail on the
        // second row.
        launchAtLogin = FakeLaunchAtLogin();
        launchAtLogin.fails = row.refuses;
        AppModel& model = build();
        AppModelPages wired(model, clock, [](const QUrl&) {});
        std::unique_ptr<QWidget> page(wired.page(AppPage::settings, nullptr));
        page->show();
        auto* login = requireChild<SettingToggle>(page, QStringLiteral("openAtLogin"));
        EXPECT_FALSE(login->isOn());
        QTest::mouseClick(login->toggle(), Qt::LeftButton);
        // The request to turn it on is recorded in both rows, even when it is refused. What
        // differs is the switch: it shows the outcome, so after a refusal it is off although it
        // was just clicked.
        EXPECT_EQ(launchAtLogin.calls, QList<bool>{true});
        EXPECT_EQ(login->isOn(), row.shownAfter);
        EXPECT_EQ(model.notice().has_value(), row.notice.has_value());
        // Only the refused row has a text to compare; reading the model's notice in the other row
        // would dereference an empty optional.
        if (row.notice) {
            EXPECT_EQ(model.notice()->text, *row.notice);
        }
    }
}

} // namespace
} // namespace tolm::testing
