/*
 * Checks the menu bar panel and the popup window that holds it, using fakes for the home feed, the
 * lid-closed mode and the commands. A test changes a fake, reads the resulting words, colours and
 * rows from the panel, or clicks a button and compares the calls the fakes recorded. Actions that
 * lead out of the panel also emit its leaving signal, which the popup answers by closing. The
 * popup tests add placement on the screen, window flags, what a screen reader finds, and when a
 * click on the icon may open the panel again.
 */
#include "TolmMac/UI/Shell/MenuBarPanel.h"

#include "AccessibilityWalk.h"
#include "SessionsTestData.h"
#include "TolmMac/UI/Components/LineLimitedLabel.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/TintedPanel.h"
#include "TolmMac/UI/Home/ApprovalReviewButton.h"
#include "TolmMac/UI/Shell/MenuBarPopup.h"
#include "testsupport/UI/Home/FakeHomeModels.h"
#include "testsupport/UI/RequireChild.h"
#include "testsupport/UI/Shell/FakeMenuBarAwake.h"
#include "testsupport/UI/Shell/RecordingMenuBarCommands.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using Kind = LinkState::Kind;
using namespace SessionsTestData;

// The fakes are declared before the panel, so the panel, which is built on them, is destroyed
// first.
class MenuBarPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lid-closed mode can be turned on from the panel unless a test says otherwise.
        awake.current.acknowledgedSafety = true;
        panel = std::make_unique<MenuBarPanel>(feed, awake, commands);
        // Shown for every test because many checks filter on visibility, and children of a hidden
        // panel would all count as hidden.
        panel->show();
    }
    template <typename T = QWidget> T* named(const char* name) const {
        return requireChild<T>(panel, QLatin1String(name));
    }
    QAbstractButton* button(const char* name) const { return named<QAbstractButton>(name); }
    QString subtitle() const { return named<LineLimitedLabel>("menuBar.awakeSubtitle")->text(); }
    // Writes the mode into the fake and then calls update(), the step the tests use to make the
    // panel show the new state. Setting the field alone is not enough for tests that read the
    // panel straight afterwards.
    void setMode(AwakeMode mode) {
        awake.current.mode = mode;
        awake.update();
    }
    // Row buttons that are still listed (rows taken away are deleted later).
    QList<QAbstractButton*> rows(const char* name) const {
        QList<QAbstractButton*> shown;
        for (QAbstractButton* row : panel->findChildren<QAbstractButton*>(QLatin1String(name))) {
            if (row->isVisible()) {
                shown.append(row);
            }
        }
        return shown;
    }

    FakeHomeFeed feed;
    testing::FakeMenuBarAwake awake;
    testing::RecordingMenuBarCommands commands;
    std::unique_ptr<MenuBarPanel> panel;
};

TEST_F(MenuBarPanelTest, StatusWordsAndDotFollowTheLinkAndSignedOutSaysSo) {
    struct Row {
        LinkState link;
        const char* text;
        Theme::Name dot;
    };
    // Approval appears with and without a code, and both must give the same words: the code is not
    // shown in the status.
    const QList<Row> table{
        {LinkState::waitingForApproval(QStringLiteral("4821")), "Waiting for approval", Theme::Name::accent},
        {LinkState::waitingForApproval(std::nullopt), "Waiting for approval", Theme::Name::accent},
        {LinkState::of(Kind::unknown), "Checking", Theme::Name::accent},
        {LinkState::of(Kind::notInstalled), "Not set up", Theme::Name::danger},
        {LinkState::of(Kind::notLinked), "Not linked", Theme::Name::danger},
        {LinkState::of(Kind::linkedElsewhere), "Linked to another account", Theme::Name::danger},
        {LinkState::of(Kind::stopped), "Connector stopped", Theme::Name::warning},
        {LinkState::of(Kind::connecting), "Connecting", Theme::Name::accent},
        {LinkState::of(Kind::connected), "Connected", Theme::Name::success},
        {LinkState::of(Kind::signInAgain), "Link again", Theme::Name::danger},
    };
    auto* text = named<ThemedLabel>("menuBar.status");
    auto* dot = named<StatusDot>("menuBar.statusDot");
    for (const Row& row : table) {
        SCOPED_TRACE(row.text);
        feed.setLink(row.link);
        EXPECT_EQ(text->text(), QLatin1String(row.text));
        EXPECT_EQ(panel->accessibleDescription(), QLatin1String(row.text));
        EXPECT_EQ(dot->color(), row.dot);
        // The dot stays still in every row, including those for work in progress such as checking
        // and connecting.
        EXPECT_FALSE(dot->isPulsing());
    }
    feed.setLink(LinkState::of(Kind::connected));
    // Being signed out replaces the words but not the dot. The link is still connected here, so
    // the dot keeps its success colour.
    feed.setUser(false, std::nullopt);
    EXPECT_EQ(text->text(), QStringLiteral("Not signed in"));
    EXPECT_EQ(panel->accessibleDescription(), QStringLiteral("Not signed in"));
    EXPECT_EQ(dot->color(), Theme::Name::success);
}

TEST_F(MenuBarPanelTest, LidClosedSubtitleFirstMatchWins) {
    // Inputs for one subtitle. The time left is in seconds, and no value stands for a hold without
    // an end.
    struct Row {
        const char* name;
        AwakeMode mode;
        bool holding;
        std::optional<double> left;
        bool lidClosed;
        AwakePlanState plan;
        QString expected;
    };
    const AwakePlanState waiting = AwakePlanState::waiting(QStringLiteral("Waiting for power."));
    // The rows are built so that rules compete. A timed hold of 5400 seconds reads "1 h 30 min
    // left"; a hold with the lid open beats a waiting plan; a waiting plan shows its reason while
    // the mode is on but gives "Off" when the mode is off. A plan that says hold does not count
    // until holding is true.
    const QList<Row> table{
        {"timed hold", AwakeMode::timed, true, 5400, false, AwakePlanState::idle(),
         QStringLiteral("Awake \u00b7 1 h 30 min left")},
        {"held, lid closed", AwakeMode::untilTurnedOff, true, std::nullopt, true, AwakePlanState::idle(),
         QStringLiteral("Awake with the lid closed")},
        {"held, lid open", AwakeMode::whileTasksRun, true, std::nullopt, false, waiting,
         QStringLiteral("Awake, ready for the lid to close")},
        {"waiting while on", AwakeMode::whileTasksRun, false, std::nullopt, false, waiting,
         QStringLiteral("Waiting for power.")},
        {"waiting while off", AwakeMode::off, false, std::nullopt, false, waiting, QStringLiteral("Off")},
        {"on, not holding, plan holds", AwakeMode::untilTurnedOff, false, std::nullopt, false,
         AwakePlanState::hold(AwakePlan{}), QStringLiteral("Off")},
    };
    auto* section = named<TintedPanel>("menuBar.awake");
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Each row sets all five values before a single update, so nothing is left over from the
        // row before and the panel is not asked to show a half-changed state.
        awake.current.mode = row.mode;
        awake.isHolding = row.holding;
        awake.left = row.left;
        awake.closed = row.lidClosed;
        awake.planned = row.plan;
        awake.update();
        EXPECT_EQ(subtitle(), row.expected);
        EXPECT_EQ(section->accessibleDescription(), row.expected);
        // The fill follows holding alone: a mode that is on but still waiting keeps the plain
        // colour.
        EXPECT_EQ(section->look().fill, row.holding ? Theme::Name::awake : Theme::Name::ink);
    }
}

TEST_F(MenuBarPanelTest, QuickButtonsFollowTheMode) {
    struct Row {
        AwakeMode mode;
        bool turnOff;
        QStringList buttons;
    };
    const QList<Row> table{
        {AwakeMode::off,
         false,
         {QStringLiteral("1 h"), QStringLiteral("3 h"), QStringLiteral("8 h"),
          QStringLiteral("While tasks run")}},
        {AwakeMode::timed, true, {QStringLiteral("+1 h"), QStringLiteral("+4 h")}},
        {AwakeMode::untilTurnedOff, true, {}},
        {AwakeMode::whileTasksRun, true, {}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(AwakeModes::rawValue(row.mode).toStdString());
        setMode(row.mode);
        EXPECT_EQ(button("menuBar.turnOff")->isVisible(), row.turnOff);
        QStringList shown;
        // Buttons of other modes may exist but be hidden, so the visible ones are collected. The
        // lists are compared in order, which means the order of the buttons matters as well as
        // their texts.
        for (QAbstractButton* quick : panel->findChildren<QAbstractButton*>()) {
            if (quick->objectName().startsWith(QStringLiteral("menuBar.quick.")) && quick->isVisible()) {
                shown << quick->text();
            }
        }
        EXPECT_EQ(shown, row.buttons);
        // The number of buttons changes with the mode, but the panel must keep its fixed width
        // when it is sized to its content again.
        panel->adjustSize();
        EXPECT_EQ(panel->width(), MenuBarPanel::panelWidth);
    }
}

TEST_F(MenuBarPanelTest, QuickButtonsTurnOnOnlyWithTheHelperAndTheSafetyNoteElseOpenTheLidClosedPage) {
    button("menuBar.quick.1 h")->click();
    button("menuBar.quick.While tasks run")->click();
    // Hours become seconds, so "1 h" is 3600. Running while tasks run has no time limit and is
    // recorded as "none".
    EXPECT_EQ(awake.calls, (QStringList{QStringLiteral("turnOn timed 3600"),
                                        QStringLiteral("turnOn whileTasksRun none")}));
    EXPECT_TRUE(commands.calls.isEmpty());

    awake.calls.clear();
    // No update() follows this change or the one to the safety note below, so the click itself has
    // to look at the current values. Each of the two conditions is broken in turn while the other
    // holds.
    awake.helper = HelperState::requiresApproval();
    QSignalSpy leaving(panel.get(), &MenuBarPanel::leaving);
    button("menuBar.quick.3 h")->click();
    awake.helper = HelperState::enabled();
    awake.current.acknowledgedSafety = false;
    button("menuBar.quick.8 h")->click();
    EXPECT_TRUE(awake.calls.isEmpty());
    EXPECT_EQ(commands.calls, (QStringList{QStringLiteral("window awake"), QStringLiteral("window awake")}));
    // One signal for each click that was sent to the page instead of turning the mode on.
    EXPECT_EQ(leaving.size(), 2);

    // The safety note is still not acknowledged here, yet extending and turning off go through:
    // the check guards turning on. "+4 h" adds 4 × 3600 = 14400 seconds.
    setMode(AwakeMode::timed);
    button("menuBar.quick.+1 h")->click();
    button("menuBar.quick.+4 h")->click();
    button("menuBar.turnOff")->click();
    EXPECT_EQ(awake.calls, (QStringList{QStringLiteral("extend 3600"), QStringLiteral("extend 14400"),
                                        QStringLiteral("turnOff")}));
}

TEST_F(MenuBarPanelTest, AtMostThreeDecisionsAndFourWorkingSessionsEachActingOnItsOwn) {
    EXPECT_FALSE(named("menuBar.waiting")->isVisible());
    EXPECT_FALSE(named("menuBar.working")->isVisible());

    const MacSession claude = session(QStringLiteral("s1"));
    QList<PendingDecision> pending;
    // Five decisions against a limit of three, so the last two must be left out.
    for (int index = 1; index <= 5; ++index) {
        pending << SessionsTestData::pending(claude, QStringLiteral("d%1").arg(index),
                                             QStringLiteral("Step %1?").arg(index));
    }
    feed.setPendingDecisions(pending);
    // The idle session is put first so that a panel which took the first four without looking at
    // their state would fail.
    QList<MacSession> sessions{
        session(QStringLiteral("ready"), QStringLiteral("Idle"), QStringLiteral("/srv/idle"))};
    for (int index = 1; index <= 6; ++index) {
        // The folder ends in a slash, and the row must still show its last part, "app1", not an
        // empty text.
        sessions << session(QStringLiteral("b%1").arg(index), QStringLiteral("Busy %1").arg(index),
                            QStringLiteral("/Users/ada/Projects/app%1/").arg(index), AssistantProvider::codex,
                            MacSessionState::busy);
    }
    feed.setThisMacSessions(sessions);

    const QList<QAbstractButton*> decisions = rows("menuBar.decision");
    ASSERT_EQ(decisions.size(), 3);
    EXPECT_EQ(decisions.at(0)->accessibleName(), QStringLiteral("Review: Step 1?"));
    EXPECT_EQ(decisions.at(2)->accessibleName(), QStringLiteral("Review: Step 3?"));
    const QList<QAbstractButton*> working = rows("menuBar.session");
    ASSERT_EQ(working.size(), 4);
    EXPECT_EQ(working.at(0)->accessibleName(), QStringLiteral("Busy 1"));
    // The trailing text tells sessions apart by the folder they run in.
    EXPECT_EQ(qobject_cast<ProviderRowButton*>(working.at(0))->trailingText(), QStringLiteral("app1"));
    EXPECT_EQ(working.at(3)->accessibleName(), QStringLiteral("Busy 4"));

    QSignalSpy leaving(panel.get(), &MenuBarPanel::leaving);
    // A row from the middle of each group is clicked, so an action tied to the first or last row
    // would be caught: index 1 is decision d2 and index 2 is session b3.
    QTest::mouseClick(decisions.at(1), Qt::LeftButton);
    QTest::mouseClick(working.at(2), Qt::LeftButton);
    // The order matters: the sessions window is opened first, then the item in it.
    EXPECT_EQ(commands.calls,
              (QStringList{QStringLiteral("window sessions"), QStringLiteral("review mac1/claude/s1/d2"),
                           QStringLiteral("window sessions"), QStringLiteral("open b3")}));
    EXPECT_EQ(leaving.size(), 2);

    // Only busy sessions count: with none busy and nothing waiting both groups go.
    feed.setThisMacSessions({sessions.first()});
    feed.setPendingDecisions({});
    EXPECT_FALSE(named("menuBar.waiting")->isVisible());
    EXPECT_FALSE(named("menuBar.working")->isVisible());
}

TEST_F(MenuBarPanelTest, RowsOfAGroupSitSixPointsApart) {
    const MacSession one = session(QStringLiteral("s1"));
    const MacSession two = session(QStringLiteral("s2"), QStringLiteral("Write docs"));
    feed.setPendingDecisions({pending(one, QStringLiteral("d1")), pending(two, QStringLiteral("d2"))});
    // New rows get their positions when the layout runs, so pending events are handled before any
    // geometry is read.
    QCoreApplication::processEvents();
    const QList<QAbstractButton*> shown = rows("menuBar.decision");
    ASSERT_EQ(shown.size(), 2);
    // Both rows are mapped into the panel's coordinates so that their positions can be compared
    // whatever their parents are.
    const QRect first(shown.at(0)->mapTo(panel.get(), QPoint()), shown.at(0)->size());
    const QRect second(shown.at(1)->mapTo(panel.get(), QPoint()), shown.at(1)->size());
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the extra one. A row
    // from 0 with height 30 has bottom 29; if the next starts at 36, the gap is 36 - 29 - 1 = 6.
    EXPECT_EQ(second.top() - first.bottom() - 1, 6);
}

TEST_F(MenuBarPanelTest, HeaderAndFooterOpenTheHomePageOrQuit) {
    button("menuBar.openWindow")->click();
    button("menuBar.openTolm")->click();
    button("menuBar.quit")->click();
    EXPECT_EQ(commands.calls, (QStringList{QStringLiteral("window home"), QStringLiteral("window home"),
                                           QStringLiteral("quit")}));
    EXPECT_EQ(button("menuBar.openWindow")->toolTip(), QStringLiteral("Open Tolm"));
}

TEST_F(MenuBarPanelTest, EveryControlIsNamedAndTabRunsTopToBottom) {
    // Timed mode, a decision and a busy session together bring up every group, so the tab order is
    // checked on the fullest panel.
    setMode(AwakeMode::timed);
    feed.setPendingDecisions({pending(session(QStringLiteral("s1")), QStringLiteral("d1"))});
    feed.setThisMacSessions({session(QStringLiteral("b1"), QStringLiteral("Busy"), QStringLiteral("/srv/app"),
                                     AssistantProvider::codex, MacSessionState::busy)});
    EXPECT_EQ(AccessibilityWalk::namelessFocusable(panel.get()).join(QStringLiteral(", ")).toStdString(), "");
    QStringList visited;
    for (QWidget* widget : AccessibilityWalk::tabCycle(panel.get())) {
        visited << widget->accessibleName();
    }
    // "Open Tolm" appears twice because a header button and a footer button share that name; they
    // should be the first stop and the last but one.
    EXPECT_EQ(visited.join(QStringLiteral(" | ")).toStdString(),
              "Open Tolm | Turn Off | +1 h | +4 h | Review: Run npm test? | Busy | Open Tolm | Quit");
}

// The popup is centred on the icon, or on the cursor when the icon's rectangle is empty, then kept
// on the screen. Icon columns 1500 to 1523 have centre 1511, and half of 322 is 161, so the left
// edge is 1350. At the right edge 1909 - 161 = 1748 would run past 1920, so it moves back to 1598.
// Near the bottom there is no room for 400 below, so it opens above.
TEST(MenuBarPopupTest, PlacedBesideTheIconOrUnderTheCursorAndAlwaysOnScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(322, 400);
    struct Row {
        const char* name;
        QRect icon;
        QPoint cursor;
        QPoint expected;
    };
    const QList<Row> table{
        {"icon in a top panel", QRect(1500, 0, 24, 24), QPoint(), QPoint(1511 - 161, 24 + MenuBarPopup::gap)},
        {"icon in a bottom panel", QRect(1500, 1056, 24, 24), QPoint(),
         QPoint(1511 - 161, 1056 - MenuBarPopup::gap - 400)},
        {"icon at the right edge", QRect(1900, 0, 20, 24), QPoint(),
         QPoint(1920 - 322, 24 + MenuBarPopup::gap)},
        {"no icon position", QRect(), QPoint(800, 300), QPoint(800 - 161, 300 + MenuBarPopup::gap)},
        {"no icon, cursor low", QRect(), QPoint(800, 1000),
         QPoint(800 - 161, 1000 - MenuBarPopup::gap - 400)},
        {"no icon, cursor in a corner", QRect(), QPoint(5, 5), QPoint(0, 5 + MenuBarPopup::gap)},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MenuBarPopup::placement(row.icon, row.cursor, size, screen), row.expected);
    }
}

TEST(MenuBarPopupTest, APopupWhereTheDesktopPlacesItAToolWindowOnWayland) {
    // The window type values share bits and the result carries other flags too, so the type is
    // masked out before it is compared.
    EXPECT_EQ(MenuBarPopup::windowFlags(QStringLiteral("xcb")) & Qt::WindowType_Mask, Qt::Popup);
    EXPECT_EQ(MenuBarPopup::windowFlags(QStringLiteral("wayland-egl")) & Qt::WindowType_Mask, Qt::Tool);
    for (const char* platform : {"xcb", "wayland", "offscreen"}) {
        EXPECT_TRUE(MenuBarPopup::windowFlags(QLatin1String(platform)).testFlag(Qt::FramelessWindowHint));
    }
}

TEST(MenuBarPopupTest, WhileItShowsThePanelIsAWindowOfTheApplicationWithItsControlsNamed) {
    // Qt leaves popup windows out of the application's accessible children, so a screen reader could not
    // find the panel at all.
    FakeHomeFeed feed;
    testing::FakeMenuBarAwake awake;
    testing::RecordingMenuBarCommands commands;
    MenuBarPopup popup(new MenuBarPanel(feed, awake, commands));
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    // Finds the popup by object identity among the application's accessible children, and checks
    // that looking up its index leads back to the same place. It gives null when the popup is not
    // listed.
    const auto listed = [application, &popup]() -> QAccessibleInterface* {
        for (int index = 0; index < application->childCount(); ++index) {
            QAccessibleInterface* window = application->child(index);
            if (window != nullptr && window->object() == &popup) {
                EXPECT_EQ(application->indexOfChild(window), index);
                return window;
            }
        }
        return nullptr;
    };
    // A popup that was built but not yet shown must not be listed.
    EXPECT_EQ(listed(), nullptr);

    // An empty rectangle stands for an unknown icon position.
    popup.popUp(QRect());
    QAccessibleInterface* window = listed();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Tolm"));
    EXPECT_EQ(window->parent(), application);
    QStringList buttons;
    // Held in a std::function so that it can call itself. A failed assertion leaves just the
    // current call, so the walk may go on in other branches.
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int index = 0; index < node->childCount(); ++index) {
            QAccessibleInterface* child = node->child(index);
            ASSERT_NE(child, nullptr);
            // Parent and child must agree in both directions, or a screen reader could go down
            // into the panel and not find its way back.
            EXPECT_EQ(child->parent()->object(), node->object());
            // Hidden buttons such as "Turn Off" are still in the tree while the mode is off, so
            // they are skipped by their state.
            if (child->role() == QAccessible::Button && !child->state().invisible) {
                buttons << child->text(QAccessible::Name);
            }
            walk(child);
        }
    };
    walk(window);
    EXPECT_EQ(buttons.join(QStringLiteral(" | ")).toStdString(),
              "Open Tolm | 1 h | 3 h | 8 h | While tasks run | Open Tolm | Quit");

    popup.dismiss();
    EXPECT_EQ(listed(), nullptr);
}

TEST(MenuBarPopupTest, EscapeAndLeavingThePanelCloseIt) {
    FakeHomeFeed feed;
    testing::FakeMenuBarAwake awake;
    testing::RecordingMenuBarCommands commands;
    // The pointer is kept so that the test can find a button inside the panel after the popup has
    // taken it.
    auto* panel = new MenuBarPanel(feed, awake, commands);
    MenuBarPopup popup(panel);
    popup.popUp(QRect());
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.width(), MenuBarPanel::panelWidth + 2);
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());

    popup.toggle(QRect(100, 0, 24, 24));
    ASSERT_TRUE(popup.isVisible());
    // The click does two things: the command is recorded, and the panel's leaving signal closes
    // the popup.
    requireChild<QAbstractButton>(panel, QStringLiteral("menuBar.openTolm"))->click();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("window home")});

    // Closed some other way (focus went elsewhere, perhaps to the icon): the icon's click that follows at
    // once does not bring it straight back.
    popup.toggle(QRect(100, 0, 24, 24));
    ASSERT_TRUE(popup.isVisible());
    // The toggles that came right after Escape and after the button click did open the popup. A
    // plain hide is different: the toggle straight after it is swallowed, because it may be the
    // same click that took the focus away.
    popup.hide();
    popup.toggle(QRect(100, 0, 24, 24));
    EXPECT_FALSE(popup.isVisible());
}

} // namespace
} // namespace tolm
