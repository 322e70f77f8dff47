/*
 * Checks which layer fills the root of the window, and what covers it, as a fake shell model
 * changes. A test usually prepares the model, builds a RootView or MainWindow over it, changes the
 * model again and reads the result back through accessors that return null for a part that is not
 * there. One manual clock serves both clock parameters. The later tests send key presses and menu
 * commands to a shown, active window and read the outcome from the model or from signals.
 */
#include "TolmMac/UI/Shell/RootView.h"

#include "ShellTestFixture.h"
#include "TolmMac/UI/Shell/MainShell.h"
#include "TolmMac/UI/Shell/MainWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace tolm {
namespace {

// Every object a screen reader reaches by walking down from the widget.
QSet<QObject*> readable(QWidget* root) {
    QSet<QObject*> found;
    // The open list is used as a stack, so the walk is depth first; the order does not matter,
    // because the result is a set.
    QList<QAccessibleInterface*> open = {QAccessible::queryAccessibleInterface(root)};
    while (!open.isEmpty()) {
        QAccessibleInterface* next = open.takeLast();
        // The null check has to come first, since the second test dereferences the interface.
        // Skipping objects already found keeps the walk finite if two interfaces lead to each
        // other.
        if (next == nullptr || found.contains(next->object())) {
            continue;
        }
        found.insert(next->object());
        for (int index = 0; index < next->childCount(); ++index) {
            open.append(next->child(index));
        }
    }
    return found;
}

// Unlike ShellTest, this fixture leaves the model in its initial state, so a test can begin while
// the account is still loading.
class RootViewTest : public ::testing::Test {
protected:
    FakeShellModel model;
    PlaceholderShellPages pages;
    testing::ManualClock clock;
};

TEST_F(RootViewTest, SplashPlaysOverAnInertRestoringMarkUntilItFinishes) {
    RootView root(model, pages, clock, clock);
    root.resize(1000, 700);
    ASSERT_NE(root.splash(), nullptr);
    EXPECT_FALSE(root.splash()->isReady());
    EXPECT_EQ(root.layer(), RootView::Layer::restoring);
    EXPECT_NE(root.restoringMark(), nullptr);
    EXPECT_FALSE(root.content()->isEnabled());
    // Kept so that the comparison after the model change can prove it is the same object.
    LaunchSplashView* splash = root.splash();
    // The session is read (signed out): the same splash is told, not rebuilt.
    model.setAccountLoading(false);
    EXPECT_EQ(root.splash(), splash);
    EXPECT_TRUE(splash->isReady());
    EXPECT_EQ(root.layer(), RootView::Layer::onboarding);
    EXPECT_EQ(root.restoringMark(), nullptr);
    ASSERT_NE(root.onboarding(), nullptr);
    // Onboarding is already built beneath the splash at this point, but it takes no input until
    // the splash is gone.
    EXPECT_FALSE(root.onboarding()->isEnabled());
    // Skipping writes the finished flag to the model and makes the root drop the splash, so the
    // local pointer must not be used from here on.
    splash->skip();
    EXPECT_TRUE(model.launchSplashFinished());
    EXPECT_EQ(root.splash(), nullptr);
    EXPECT_TRUE(root.onboarding()->isEnabled());
}

TEST_F(RootViewTest, ScreenReadersFindNeitherTheContentUnderTheSplashNorTheShellUnderTheSearchPanel) {
    model.showShell(testUser());
    // Set after showShell, so that the root starts with a splash over a shell that is already in
    // place.
    model.setLaunchSplashFinished(false);
    RootView root(model, pages, clock, clock);
    root.resize(1000, 700);
    root.show();
    ASSERT_NE(root.splash(), nullptr);
    // The set is a snapshot of one moment, so it has to be gathered again after each change of
    // layer.
    QSet<QObject*> reached = readable(&root);
    EXPECT_TRUE(reached.contains(root.splash()));
    EXPECT_FALSE(reached.contains(root.content()))
        << "the shell under the splash is hidden, not only disabled";
    EXPECT_FALSE(reached.contains(root.shell()));

    root.splash()->skip();
    reached = readable(&root);
    EXPECT_TRUE(reached.contains(root.content()));
    EXPECT_TRUE(reached.contains(root.shell()));

    model.setShowingChatSearch(true);
    ASSERT_NE(root.chatSearch(), nullptr);
    reached = readable(&root);
    EXPECT_TRUE(reached.contains(root.chatSearch()));
    EXPECT_FALSE(reached.contains(root.shell()))
        << "the shell under the search panel is hidden, not only disabled";

    model.setShowingChatSearch(false);
    reached = readable(&root);
    EXPECT_TRUE(reached.contains(root.shell()));
}

// The account is left loading and the splash is finished before the root is built, so the root
// must not yet choose between onboarding and the shell.
TEST_F(RootViewTest, AfterTheSplashAStillLoadingAccountShowsOnlyTheMark) {
    model.setLaunchSplashFinished(true);
    RootView root(model, pages, clock, clock);
    EXPECT_EQ(root.splash(), nullptr);
    EXPECT_NE(root.restoringMark(), nullptr);
    EXPECT_EQ(root.onboarding(), nullptr);
    EXPECT_EQ(root.shell(), nullptr);
}

TEST_F(RootViewTest, LayersFollowTheAccountAndOnboarding) {
    model.setLaunchSplashFinished(true);
    RootView root(model, pages, clock, clock);
    model.setAccountLoading(false);
    EXPECT_EQ(root.layer(), RootView::Layer::onboarding);
    EXPECT_EQ(root.onboarding()->objectName(), QStringLiteral("onboarding"));
    model.showShell(testUser());
    EXPECT_EQ(root.layer(), RootView::Layer::shell);
    EXPECT_NE(root.shell(), nullptr);
    EXPECT_EQ(root.onboarding(), nullptr);
    // The user is still signed in here, so the need for onboarding outranks the account when the
    // layer is chosen.
    model.setNeedsOnboarding(true);
    EXPECT_EQ(root.layer(), RootView::Layer::onboarding);
}

// Covers both orders: a notice set just before onboarding takes over from the shell, and one set
// while onboarding is already up.
TEST_F(RootViewTest, ANoticeIsShownOverTheFirstRunFlowWhereTheUserIs) {
    model.setLaunchSplashFinished(true);
    model.showShell(testUser());
    RootView root(model, pages, clock, clock);
    root.resize(1000, 700);
    root.show();
    // Signed out: the notice is set as the first-run flow takes the window.
    model.setNotice(Notice::make(Notice::Tone::warning, QStringLiteral("You were signed out of Tolm.")));
    model.setNeedsOnboarding(true);
    ASSERT_EQ(root.layer(), RootView::Layer::onboarding);
    NoticeToast* toast = root.onboardingToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->notice().text, QStringLiteral("You were signed out of Tolm."));
    // The toast carries its own notice type, so the model's tone has to be translated on the way;
    // this checks that a warning stays a warning.
    EXPECT_EQ(toast->notice().tone, ToastNotice::Tone::warning);
    EXPECT_TRUE(root.content()->rect().contains(toast->geometry())) << "inside the window";

    // The click must reach the model as well as the view: the notice is cleared there and the
    // toast goes with it, so the toast pointer is not used afterwards.
    QTest::mouseClick(toast->findChild<QAbstractButton*>(QStringLiteral("noticeToast.dismiss")),
                      Qt::LeftButton);
    EXPECT_EQ(model.notice(), std::nullopt);
    EXPECT_EQ(root.onboardingToast(), nullptr);

    model.setNotice(Notice::make(Notice::Tone::warning, QStringLiteral("Tolm could not read your sign-in.")));
    ASSERT_NE(root.onboardingToast(), nullptr);
    model.showShell(testUser());
    EXPECT_EQ(root.onboardingToast(), nullptr) << "the shell shows the notice itself";
    EXPECT_NE(root.shell()->toast(), nullptr);
}

TEST_F(RootViewTest, SearchPanelDisablesTheShellAndClosesOnAChangeOfUser) {
    model.showShell(testUser());
    RootView root(model, pages, clock, clock);
    model.setShowingChatSearch(true);
    ASSERT_NE(root.chatSearch(), nullptr);
    EXPECT_FALSE(root.shell()->isEnabled());
    model.setShowingChatSearch(false);
    EXPECT_EQ(root.chatSearch(), nullptr);
    EXPECT_TRUE(root.shell()->isEnabled());

    // Two ways for the user to change: another id, and nobody signed in.
    const QList<std::optional<AuthUser>> changes = {testUser(QStringLiteral("user-2")), std::nullopt};
    for (const std::optional<AuthUser>& next : changes) {
        // Each round starts again from user-1 with the panel open, because the round before left
        // another user, or none, and a closed panel.
        model.showShell(testUser());
        model.setShowingChatSearch(true);
        model.setUser(next);
        EXPECT_FALSE(model.showingChatSearch());
        EXPECT_EQ(root.chatSearch(), nullptr);
    }
    // The same user with a new name leaves the panel open.
    model.showShell(testUser());
    model.setShowingChatSearch(true);
    // The id stays user-1 and just the name differs, so a view that compared whole users instead
    // of ids would wrongly close the panel.
    AuthUser renamed = testUser();
    renamed.name = QStringLiteral("Ada King");
    model.setUser(renamed);
    EXPECT_TRUE(model.showingChatSearch());
}

TEST_F(RootViewTest, ClosingTheSearchPanelGivesFocusBackToWhereItWas) {
    model.showShell(testUser());
    RootView root(model, pages, clock, clock);
    root.resize(1200, 780);
    root.show();
    // A widget reports focus only while its window is the active one, so without this the focus
    // checks could not hold.
    QApplication::setActiveWindow(&root);
    auto* sessions = root.shell()->findChild<QWidget*>(QStringLiteral("navigation.sessions"));
    ASSERT_NE(sessions, nullptr);
    sessions->setFocus(Qt::TabFocusReason);
    // Asserted, because the last check would say nothing about restoring focus if the button had
    // never had it.
    ASSERT_TRUE(sessions->hasFocus());
    model.setShowingChatSearch(true);
    EXPECT_FALSE(sessions->hasFocus()) << "the shell beneath the panel takes no focus";
    model.setShowingChatSearch(false);
    EXPECT_TRUE(sessions->hasFocus());
}

TEST_F(RootViewTest, PanelIsNeverShownDuringOnboarding) {
    model.setLaunchSplashFinished(true);
    model.setAccountLoading(false);
    // The request for the panel is in the model before the root exists, so the root has to weigh
    // it against the layer when it is built, not just when the flag changes.
    model.setShowingChatSearch(true);
    RootView root(model, pages, clock, clock);
    EXPECT_EQ(root.chatSearch(), nullptr);
    EXPECT_EQ(root.layer(), RootView::Layer::onboarding);
}

TEST_F(RootViewTest, WindowCannotShrinkBelowItsMinimum) {
    MainWindow window(model, pages, clock, clock);
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tolm"));
    EXPECT_EQ(window.size(), QSize(1220, 800));
    window.show();
    // The request is below the minimum in both directions, so the window must stop at 980 by 640
    // or more instead of taking 400 by 300.
    window.resize(400, 300);
    EXPECT_GE(window.width(), 980);
    EXPECT_GE(window.height(), 640);
}

// The base constructor puts the model in the shell state before the window is built over it. The
// window is a member of the derived class, so it is destroyed before the model, pages and clock it
// was given.
class WindowCommandsTest : public ShellTest {
protected:
    WindowCommandsTest()
        : window(model, pages, clock, clock) {
        window.show();
        window.activateWindow();
        // Shortcuts and focus need an active window. This is an EXPECT because the ASSERT macros
        // return from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    MainWindow window;
};

TEST_F(WindowCommandsTest, NoControlIsRingedUntilTabWhichWalksTheRailFromTopToBottom) {
    const QWidget* first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    // Focus rests on a widget that Tab cannot reach, so no control looks chosen before the first
    // press.
    EXPECT_FALSE(first->focusPolicy() & Qt::TabFocus) << first->metaObject()->className();
    QStringList order;
    for (int press = 0; press < 5; ++press) {
        // The focus widget is looked up again for each press, since the press before has moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(order.join(u' ').toStdString(),
              "navigation.home navigation.sessions navigation.projects navigation.awake navigation.profile");
}

TEST_F(WindowCommandsTest, ShortcutsSetPagesAndOpenTheSearch) {
    // Home comes last, so that its key has the awake page to change from and cannot pass merely
    // because home was already shown.
    const QList<std::pair<Qt::Key, AppPage>> rows = {{Qt::Key_2, AppPage::sessions},
                                                     {Qt::Key_3, AppPage::projects},
                                                     {Qt::Key_4, AppPage::awake},
                                                     {Qt::Key_1, AppPage::home}};
    for (const auto& [key, page] : rows) {
        // By default Qt maps ControlModifier to the Command key on macOS.
        QTest::keyClick(&window, key, Qt::ControlModifier);
        EXPECT_EQ(model.page(), page);
    }
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(model.showingChatSearch());
    // Settings closes the panel and shows its page; the page keys leave the panel as it is.
    QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
    EXPECT_TRUE(model.showingChatSearch());
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_FALSE(model.showingChatSearch());
    EXPECT_EQ(model.page(), AppPage::settings);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    // The whole list is compared, so this also shows that the page, search and settings keys
    // before it recorded no action.
    EXPECT_EQ(model.actions, QStringList{QStringLiteral("refresh")});
}

TEST_F(WindowCommandsTest, SearchIsOfferedOnlyToASignedInUserPastOnboarding) {
    QAction* search = window.command(QStringLiteral("go.searchChats"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), QStringLiteral("Search Chats\u2026"));
    EXPECT_TRUE(search->isEnabled());
    model.setNeedsOnboarding(true);
    EXPECT_FALSE(search->isEnabled());
    // Onboarding is cleared before the sign-out, so that the missing user alone accounts for the
    // disabled command below.
    model.setNeedsOnboarding(false);
    model.setUser(std::nullopt);
    EXPECT_FALSE(search->isEnabled());
    EXPECT_TRUE(window.command(QStringLiteral("command.settings"))->isEnabled());
}

TEST_F(WindowCommandsTest, ClosingTheWindowHidesItAndQuitIsOnlyAsked) {
    // The spies start after the fixture has shown the window, so the single visibility change
    // counted below belongs to the close.
    QSignalSpy visibility(&window, &MainWindow::visibilityChanged);
    QSignalSpy quit(&window, &MainWindow::quitRequested);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(visibility.size(), 1);
    EXPECT_FALSE(visibility.at(0).at(0).toBool());
    window.present();
    EXPECT_TRUE(window.isVisible());
    // The command emits a request and ends nothing itself, so the test carries on and can count
    // it.
    window.command(QStringLiteral("command.quit"))->trigger();
    EXPECT_EQ(quit.size(), 1);
}

} // namespace
} // namespace tolm
