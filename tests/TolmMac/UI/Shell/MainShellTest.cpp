/*
 * Sends mouse clicks, accessibility actions and a keyboard menu event to a real shell, then checks
 * both the model and the widgets, so a test fails if either side misses the change. Input goes in
 * at a rail button and should come out as a new page in the model, a new page widget and one
 * checked button. State such as badges, the update offer and notices travels the other way: the
 * test sets it on the model and reads it back from the shell. The shell starts on the home page,
 * and several tests rely on that.
 */
#include "TolmMac/UI/Shell/MainShell.h"

#include "../Sessions/AccessibilityWalk.h"
#include "ShellTestFixture.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Shell/IconRail.h"
#include "TolmMac/UI/Shell/PagePanel.h"
#include "TolmMac/UI/Shell/ProfileRailButton.h"
#include "TolmMac/UI/Shell/RailButton.h"
#include "TolmMac/UI/Shell/UpdateButton.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

namespace tolm {
namespace {

// The shell is a member of the derived class, so it is built after the base fixture and destroyed
// before it. The model, pages and clock handed to it are therefore ready first and outlive it.
class MainShellTest : public ShellTest {
protected:
    MainShellTest()
        : shell(model, pages, clock) {
        shell.resize(1200, 780);
    }

    // Gives null when no child has that object name and type. Most callers use the result
    // unchecked, so renaming a button in the shell crashes those tests instead of failing them
    // neatly.
    RailButton* railButton(const char* name) {
        return shell.findChild<RailButton*>(QString::fromLatin1(name));
    }

    MainShell shell;
};

TEST_F(MainShellTest, RailClicksShowTheirPagesAfresh) {
    // Home comes last because it is the page shown at the start. Each row must differ from the
    // page before it, or the check that the page widget changed would fail.
    const QList<std::pair<const char*, AppPage>> rows = {{"navigation.sessions", AppPage::sessions},
                                                         {"navigation.projects", AppPage::projects},
                                                         {"navigation.awake", AppPage::awake},
                                                         {"navigation.home", AppPage::home}};
    for (const auto& [name, page] : rows) {
        SCOPED_TRACE(name);
        RailButton* button = railButton(name);
        ASSERT_NE(button, nullptr);
        // Kept for comparing addresses and not read after the click, since the click replaces the
        // page.
        QWidget* before = shell.currentPage();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(model.page(), page);
        EXPECT_NE(shell.currentPage(), before);
        EXPECT_EQ(shell.currentPage()->objectName(), QStringLiteral("page.") + AppPages::rawValue(page));
        // Selection must be exclusive: the clicked button is on and the others are off, in both
        // the selected and the checked state.
        for (RailButton* other : shell.rail()->pageButtons()) {
            EXPECT_EQ(other->isSelected(), other == button) << other->objectName().toStdString();
            EXPECT_EQ(other->isChecked(), other == button);
        }
    }
    QTest::mouseClick(shell.rail()->profileButton(), Qt::LeftButton);
    EXPECT_EQ(model.page(), AppPage::profile);
    EXPECT_TRUE(shell.rail()->profileButton()->isSelected());
    EXPECT_EQ(shell.currentPage()->objectName(), QStringLiteral("page.profile"));
}

TEST_F(MainShellTest, AScreenReadersToggleOnARailButtonShowsItsPage) {
    // A checkable button offers assistive tools a toggle, which flips it without a click.
    QList<QAbstractButton*> buttons;
    for (RailButton* button : shell.rail()->pageButtons()) {
        buttons << button;
    }
    // The profile button is added by hand so that exclusivity is checked across the page buttons
    // and the profile button together.
    buttons << shell.rail()->profileButton();
    // Profile sits between two page buttons, so the rows cover both entering it from a page button
    // and leaving it for one. Home is last because the step after the loop needs it shown.
    const QList<std::pair<QAbstractButton*, AppPage>> rows = {
        {railButton("navigation.sessions"), AppPage::sessions},
        {shell.rail()->profileButton(), AppPage::profile},
        {railButton("navigation.projects"), AppPage::projects},
        {railButton("navigation.home"), AppPage::home}};
    const QString action = QAccessibleActionInterface::toggleAction();
    for (const auto& [button, page] : rows) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->objectName().toStdString());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        accessible->actionInterface()->doAction(action);
        EXPECT_EQ(model.page(), page);
        EXPECT_EQ(shell.currentPage()->objectName(), QStringLiteral("page.") + AppPages::rawValue(page));
        for (QAbstractButton* other : buttons) {
            EXPECT_EQ(other->isChecked(), other == button) << other->objectName().toStdString();
        }
    }
    // Toggling the page already shown leaves it shown and checked.
    RailButton* home = railButton("navigation.home");
    // Home is already checked here, so a plain checkable button would flip to unchecked. The
    // button has to end up following the page in the model instead.
    QAccessible::queryAccessibleInterface(home)->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(model.page(), AppPage::home);
    EXPECT_TRUE(home->isChecked());
}

TEST_F(MainShellTest, ClickingTheShownPageKeepsItsView) {
    QWidget* shown = shell.currentPage();
    // The same widget pointer shows the view was kept; the unchanged count also rules out a page
    // that was made and then thrown away.
    const int made = pages.pagesMade;
    QTest::mouseClick(railButton("navigation.home"), Qt::LeftButton);
    EXPECT_EQ(shell.currentPage(), shown);
    EXPECT_EQ(pages.pagesMade, made);
}

// One badge case: the short text drawn on the button and the full name a screen reader gets for
// the same count.
struct BadgeRow {
    int count;
    const char* text;
    const char* accessible;
};

// The cap applies to the drawn text alone. A count of 9 gives "9" and 10 gives "9+", while the
// accessible name still says "10 waiting"; zero gives an empty badge and a name without a number.
TEST_F(MainShellTest, SessionsBadgeCountsWaitingDecisionsAndSaysNinePlusFromTen) {
    const QList<BadgeRow> rows = {{0, "", "Sessions"},
                                  {1, "1", "Sessions, 1 waiting"},
                                  {3, "3", "Sessions, 3 waiting"},
                                  {9, "9", "Sessions, 9 waiting"},
                                  {10, "9+", "Sessions, 10 waiting"},
                                  {250, "9+", "Sessions, 250 waiting"}};
    RailButton* sessions = railButton("navigation.sessions");
    for (const BadgeRow& row : rows) {
        SCOPED_TRACE(row.count);
        model.setPendingDecisionCount(row.count);
        EXPECT_EQ(RailButton::badgeText(sessions->badge()), QString::fromLatin1(row.text));
        EXPECT_EQ(sessions->accessibleName(), QString::fromLatin1(row.accessible));
        EXPECT_EQ(sessions->toolTip(), QStringLiteral("Sessions"));
    }
    // The last row left 250 decisions waiting, so this shows the count stays off the home button.
    EXPECT_EQ(railButton("navigation.home")->badge(), 0);
}

TEST_F(MainShellTest, LidClosedButtonTellsWhetherTheModeHolds) {
    RailButton* awake = railButton("navigation.awake");
    EXPECT_EQ(awake->toolTip(), QStringLiteral("Lid-closed mode"));
    EXPECT_EQ(awake->accessibleDescription(), QStringLiteral("Off"));
    // One model flag must reach the active look, the tooltip and the accessible description, so
    // that the state is not told by looks alone.
    model.setAwakeHolding(true);
    EXPECT_TRUE(awake->isActive());
    EXPECT_EQ(awake->toolTip(), QStringLiteral("Lid-closed mode · On"));
    EXPECT_EQ(awake->accessibleDescription(), QStringLiteral("On"));
    EXPECT_FALSE(railButton("navigation.sessions")->isActive());
}

TEST_F(MainShellTest, UpdateButtonShowsWhileOfferedAndOpensTheDownloadPage) {
    // A child of a window that is not shown reports itself as not visible, so without this the
    // check after the offer could not pass.
    shell.show();
    UpdateButton* update = shell.rail()->updateButton();
    EXPECT_FALSE(update->isVisible());
    model.setUpdateOffered(true);
    ASSERT_TRUE(update->isVisible());
    EXPECT_EQ(update->toolTip(), QStringLiteral("A new version of Tolm is available"));
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(model.actions, QStringList{QStringLiteral("openDownloadPage")});
    // Opening the page does not withdraw the offer.
    EXPECT_TRUE(update->isVisible());
    model.setUpdateOffered(false);
    EXPECT_FALSE(update->isVisible());
}

TEST_F(MainShellTest, NoticeShowsAToastThatIsReplacedInPlaceAndDismissed) {
    // This is a static setting that outlasts the shell, hence the reset at the end. With motion
    // reduced the toast is expected to be gone right after the click, with no wait for an
    // animation.
    Theme::setReduceMotion(true);
    shell.show();
    EXPECT_EQ(shell.toast(), nullptr);
    model.setNotice(Notice::make(Notice::Tone::info, QStringLiteral("Tolm 2.0 is available.")));
    NoticeToast* toast = shell.toast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->notice().text, QStringLiteral("Tolm 2.0 is available."));
    model.setNotice(Notice::make(Notice::Tone::warning, QStringLiteral("Tolm could not check for updates.")));
    // The second notice reuses the same toast, so the pointer taken earlier is still good for the
    // checks and the click below.
    EXPECT_EQ(shell.toast(), toast);
    EXPECT_EQ(toast->notice().tone, ToastNotice::Tone::warning);
    // The toast's own close button clears the notice.
    QTest::mouseClick(toast->findChild<QAbstractButton*>(QStringLiteral("noticeToast.dismiss")),
                      Qt::LeftButton);
    EXPECT_FALSE(model.notice().has_value());
    EXPECT_EQ(shell.toast(), nullptr);
    Theme::setReduceMotion(false);
}

TEST_F(MainShellTest, EveryRailControlIsNamedAndReachedByTab) {
    // Offered first so that the update button is on show and takes part in the keyboard walk.
    model.setUpdateOffered(true);
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(&shell), "");
    QAccessibleInterface* sessions = QAccessible::queryAccessibleInterface(railButton("navigation.sessions"));
    ASSERT_NE(sessions, nullptr);
    EXPECT_EQ(sessions->text(QAccessible::Name), QStringLiteral("Sessions"));
    QAccessibleInterface* home = QAccessible::queryAccessibleInterface(railButton("navigation.home"));
    EXPECT_TRUE(home->state().checked);
    EXPECT_FALSE(sessions->state().checked);
}

// The account menu opens from the keyboard's menu key on the focused picture, names every entry, closes on
// Escape and leaves focus on the picture.
TEST_F(MainShellTest, TheAccountMenuOpensFromTheKeyboardAndEscapeLeavesFocusOnThePicture) {
    shell.show();
    // A widget gets keyboard focus only in the active window, so the shell is shown and activated
    // before the picture asks for focus.
    QApplication::setActiveWindow(&shell);
    QWidget* picture = shell.rail()->profileButton();
    picture->setFocus(Qt::TabFocusReason);
    QContextMenuEvent press(QContextMenuEvent::Keyboard, QPoint(), picture->mapToGlobal(QPoint()));
    // The event is handled before this call returns, so the menu must be open by the next line. A
    // menu run with its own blocking loop would hang the test here.
    QApplication::sendEvent(picture, &press);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("accountActions"));
    for (const QAction* action : menu->actions()) {
        EXPECT_TRUE(action->isSeparator() || !action->text().trimmed().isEmpty());
    }
    EXPECT_EQ(AccessibilityWalk::escapeProblems(menu, picture), "");
}

} // namespace
} // namespace tolm
