/*
 * Checks the account actions: their titles and order, what each does to the model, and the places
 * that offer them. The fixture fills a bare menu from the fake shell model, and the tests trigger
 * items by object name and read back the recorded actions and the current page. Titles are fixed
 * when a menu is filled, while the lid item looks at the model again when it is chosen. The last
 * tests reach the same actions through the rail's profile picture and the Account button.
 */
#include "TolmMac/UI/Shell/AccountActions.h"

#include "AccessibilityWalk.h"
#include "ShellTestFixture.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/AccountMenu.h"
#include "TolmMac/UI/Shell/IconRail.h"
#include "TolmMac/UI/Shell/MainShell.h"
#include "TolmMac/UI/Shell/ProfileRailButton.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <memory>

namespace tolm {
namespace {

class AccountActionsTest : public ShellTest {
protected:
    // Fills a new menu from the model as it stands now, so a test has to set the model before the
    // call if the titles are to show it. The caller owns the result.
    std::unique_ptr<QMenu> menu() {
        auto built = std::make_unique<QMenu>();
        AccountActions::fill(*built, model);
        return built;
    }
    // The search goes down into submenus, so "account.howItWorks" is found from the top menu
    // although it sits under Help.
    static QAction* item(QMenu& menu, const char* name) {
        return menu.findChild<QAction*>(QString::fromLatin1(name));
    }
    // Writes a separator as "-" so that grouping can be compared along with the order. A submenu
    // appears by its title only; its items need a call of their own.
    static QStringList titles(const QMenu& menu) {
        QStringList result;
        for (QAction* action : menu.actions()) {
            result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return result;
    }
};

TEST_F(AccountActionsTest, ItemsInOrderWithTheIdentityNeverChosen) {
    std::unique_ptr<QMenu> built = menu();
    EXPECT_EQ(
        titles(*built),
        (QStringList{QStringLiteral("-"), QStringLiteral("ada@example.com"), QStringLiteral("Settings"),
                     QStringLiteral("Lid-Closed Mode\u2026"), QStringLiteral("-"), QStringLiteral("Help"),
                     QStringLiteral("Check for Updates"), QStringLiteral("-"), QStringLiteral("Sign Out")}));
    // The identity line is there to be read, so it is disabled and cannot be chosen.
    EXPECT_FALSE(item(*built, "account.identity")->isEnabled());
    EXPECT_EQ(item(*built, "account.settings")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QMenu* help = built->findChild<QMenu*>(QStringLiteral("account.help"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(titles(*help),
              (QStringList{QStringLiteral("How Tolm for Mac Works"), QStringLiteral("Contact Support")}));
}

TEST_F(AccountActionsTest, IdentityIsTheAddressElseTheNameElseTheAccount) {
    EXPECT_EQ(AccountActions::identityTitle(model), QStringLiteral("ada@example.com"));
    // The same user without an address, which leaves the name as the next choice.
    model.setUser(testUser(QStringLiteral("user-1"), std::nullopt));
    EXPECT_EQ(AccountActions::identityTitle(model), QStringLiteral("Ada Lovelace"));
    model.setUser(std::nullopt);
    EXPECT_EQ(AccountActions::identityTitle(model), QStringLiteral("Tolm account"));
}

TEST_F(AccountActionsTest, EachItemActsThroughTheModel) {
    struct Row {
        const char* item;
        QStringList actions;
        AppPage page;
    };
    // The first two rows only change the page and record no action. The others record exactly one
    // action and leave the page at home.
    const QList<Row> rows = {
        {"account.settings", {}, AppPage::settings},
        {"account.lidClosedMode", {}, AppPage::awake},
        {"account.howItWorks", {QStringLiteral("openDownloadPage")}, AppPage::home},
        {"account.contactSupport", {QStringLiteral("contactSupport")}, AppPage::home},
        {"account.checkForUpdates", {QStringLiteral("checkForUpdates")}, AppPage::home},
        {"account.signOut", {QStringLiteral("signOut")}, AppPage::home},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        // Each row starts again from a signed-in shell on the home page, since the row before may
        // have changed the page or signed out. The actions are cleared last, so that only the
        // trigger is counted.
        model.showShell(testUser());
        model.setPage(AppPage::home);
        model.actions.clear();
        std::unique_ptr<QMenu> built = menu();
        QAction* action = item(*built, row.item);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(model.actions, row.actions);
        EXPECT_EQ(model.page(), row.page);
    }
}

TEST_F(AccountActionsTest, WhileTheModeHoldsTheItemTurnsItOffAndStaysOnThePage) {
    // The hold is set before the menu is filled, so the title already offers to turn the mode off.
    model.setAwakeHolding(true);
    model.setPage(AppPage::sessions);
    std::unique_ptr<QMenu> built = menu();
    QAction* lid = item(*built, "account.lidClosedMode");
    EXPECT_EQ(lid->text(), QStringLiteral("Turn Off Lid-Closed Mode"));
    lid->trigger();
    EXPECT_EQ(model.actions, QStringList{QStringLiteral("turnOffLidClosedMode")});
    EXPECT_EQ(model.page(), AppPage::sessions);
}

TEST_F(AccountActionsTest, ActionReadsTheHoldAgainWhenChosen) {
    // The menu is filled before the hold begins, so its item was made for the other case. Choosing
    // it must still turn the mode off and not open the page, because the state at the moment of
    // choosing counts.
    std::unique_ptr<QMenu> built = menu();
    model.setAwakeHolding(true);
    item(*built, "account.lidClosedMode")->trigger();
    EXPECT_EQ(model.actions, QStringList{QStringLiteral("turnOffLidClosedMode")});
}

TEST_F(AccountActionsTest, TheProfilePictureCarriesTheMenu) {
    MainShell shell(model, pages, clock);
    ProfileRailButton* profile = shell.rail()->profileButton();
    EXPECT_EQ(profile->objectName(), QStringLiteral("navigation.profile"));
    EXPECT_EQ(profile->accessibleName(), QStringLiteral("Profile"));
    // With no parent given, the menu belongs to the caller, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> built(profile->accountMenu(nullptr));
    EXPECT_EQ(item(*built, "account.identity")->text(), QStringLiteral("ada@example.com"));

    // A menu is a window of its own: it and its submenu still take the look of the window, also a later one.
    for (const Appearance look : {Appearance::dark, Appearance::light}) {
        Theme::forceAppearance(look);
        for (QMenu* menu : {built.get(), built->findChild<QMenu*>(QStringLiteral("account.help"))}) {
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->palette().color(QPalette::Window), Theme::color(Theme::Name::raised, look));
            EXPECT_EQ(menu->palette().color(QPalette::WindowText), Theme::color(Theme::Name::ink, look));
        }
    }
    // Lifts the forced look, which would otherwise stay for later tests in this process.
    Theme::forceAppearance(std::nullopt);
}

// The profile page's "Account" button opens the same actions, by mouse or keyboard, built at the click.
TEST_F(AccountActionsTest, TheAccountButtonOpensTheActionsAsTheyAreAtTheClick) {
    QWidget window;
    auto* button = new AccountMenu(model, &window);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(button->text(), QStringLiteral("Account"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Account"));

    // The hold begins after the button was made, so the title checked below shows that the menu is
    // filled at the click.
    model.setAwakeHolding(true);
    QTest::mouseClick(button, Qt::LeftButton);
    // The button hands out no pointer to its menu, so the test asks the application for the open
    // popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("accountActions"));
    EXPECT_EQ(titles(*menu), titles(*this->menu()));
    EXPECT_EQ(item(*menu, "account.lidClosedMode")->text(), QStringLiteral("Turn Off Lid-Closed Mode"));
    item(*menu, "account.settings")->trigger();
    EXPECT_EQ(model.page(), AppPage::settings);
    // The first menu has to be closed before the keyboard part, or activePopupWidget could still
    // return it.
    menu->close();
    QCoreApplication::processEvents();

    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Escape has to close the menu and give focus back to the button it was opened from.
    EXPECT_EQ(AccessibilityWalk::escapeProblems(menu, button), "");
}

} // namespace
} // namespace tolm
