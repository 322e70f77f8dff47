/*
 * Checks the ProjectDetail pane for one folder: the order of its sessions, the assistant buttons,
 * the actions menu and the session rows. A test makes sessions with made, wraps them in a
 * ProjectSummary and shows the pane over fake models. Clicks and menu items then leave their trace
 * in models.commands or models.folders, while changes to models.feed or a call to setProject must
 * update the pane already on screen. Sorting and title wrapping are also tested directly through
 * static functions.
 */
#include "TolmMac/UI/Projects/ProjectDetail.h"

#include "AccessibilityWalk.h"
#include "SessionsTestData.h"
#include "TolmMac/UI/Components/RowListView.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Projects/ProjectSessionRowDelegate.h"
#include "testsupport/UI/Projects/FakeProjectsModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using namespace SessionsTestData;
using S = MacSessionState;
using P = AssistantProvider;

// Sessions and project share this path, so a command that records a path can be compared with it.
const QString path = QStringLiteral("/Users/ada/code/web");

// The defaults give a connected Claude session; a row that needs a lost connection or another
// assistant says so.
MacSession made(const QString& id, const QString& title, S state, bool connected = true,
                P provider = P::claude) {
    MacSession one = session(id, title, path, provider, state);
    one.connected = connected;
    return one;
}

QStringList ids(const QList<MacSession>& sessions) {
    QStringList out;
    for (const MacSession& one : sessions) {
        out.append(one.id);
    }
    return out;
}

// Saved is the default because it decides about the menu's remove item and few tests care about
// that.
ProjectSummary project(QList<MacSession> sessions, bool saved = true) {
    return ProjectSummary{path, std::move(sessions), saved};
}

TEST(ProjectDetailSortTest, BusyThenSelectableThenTitleAsFinderOrdersIt) {
    // Each row is given in the wrong order, save for the same-title row, which must come out as it
    // went in. "Task 2" precedes "Task 10" because 2 is less than 10, though character by
    // character "1" sorts before "2". In the last row "C" beats "A" and "B" because it alone is
    // ready.
    const struct {
        const char* name;
        QList<MacSession> sessions;
        QStringList order;
    } rows[] = {
        {"busy first though its title sorts last",
         {made("a", "Alpha", S::ready), made("z", "Zulu", S::busy)},
         {"z", "a"}},
        {"connected ready before disconnected",
         {made("gone", "Alpha", S::ready, false), made("here", "Beta", S::ready)},
         {"here", "gone"}},
        {"digit runs by value",
         {made("ten", "Task 10", S::ready), made("two", "Task 2", S::ready)},
         {"two", "ten"}},
        {"case ignored", {made("b", "beta", S::ready), made("A", "Alpha", S::ready)}, {"A", "b"}},
        {"same title keeps the project's order",
         {made("first", "Same", S::ready), made("second", "Same", S::ready), made("third", "Same", S::ready)},
         {"first", "second", "third"}},
        {"offline and setup after selectable",
         {made("off", "A", S::offline), made("setup", "B", S::setup), made("ready", "C", S::ready)},
         {"ready", "off", "setup"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ids(ProjectDetail::sortedSessions(row.sessions)), row.order) << row.name;
    }
}

class ProjectDetailTest : public ::testing::Test {
protected:
    std::unique_ptr<ProjectDetail> shown(const ProjectSummary& shownProject) {
        // The pane is built on the fixture's models and owned by the test body, so it is gone
        // before they are.
        auto detail = std::make_unique<ProjectDetail>(models.models(), shownProject);
        detail->resize(330, 600);
        detail->show();
        return detail;
    }

    // The object name ends in the provider's raw value, so a change to that value or to the prefix
    // makes this return null.
    static SecondaryButton* button(ProjectDetail& detail, P provider) {
        return detail.findChild<SecondaryButton*>(QStringLiteral("projectDetail.assistant.") +
                                                  AssistantProviders::rawValue(provider));
    }

    // The texts follow the order of allCases, and the expected lists below depend on that order.
    static QStringList labels(ProjectDetail& detail) {
        QStringList out;
        for (const P provider : AssistantProviders::allCases()) {
            out.append(button(detail, provider)->text());
        }
        return out;
    }

    // An empty result means the label is hidden, whatever text it still holds. isVisible also
    // needs every parent to be shown, so this works on a pane from shown().
    static QString hint(ProjectDetail& detail) {
        auto* label = detail.findChild<ThemedLabel*>(QStringLiteral("projectDetail.hint"));
        return label->isVisible() ? label->text() : QString();
    }

    // Hidden actions stay in the menu's list, so they are skipped here to give what the user would
    // see.
    static QStringList menuItems(ProjectDetail& detail) {
        QStringList out;
        for (QAction* action : detail.actionsMenu()->actions()) {
            if (action->isVisible()) {
                out.append(action->text());
            }
        }
        return out;
    }

    // Returns null for an item that is hidden or absent, so callers ask only for items the project
    // at hand offers.
    static QAction* item(ProjectDetail& detail, const QString& text) {
        for (QAction* action : detail.actionsMenu()->actions()) {
            if (action->text() == text && action->isVisible()) {
                return action;
            }
        }
        return nullptr;
    }

    FakeProjectsModels models;
};

TEST_F(ProjectDetailTest, AssistantButtonsAreFullHeightAndShowTheirLabelsWhole) {
    // Only the path is set, so this is a folder without sessions.
    ProjectSummary folder;
    folder.path = QStringLiteral("/Users/ada/tolm");
    auto detail = shown(folder);
    // The layout has to run before the sizes are read.
    QCoreApplication::processEvents();
    for (const P provider : AssistantProviders::allCases()) {
        SecondaryButton* assistant = button(*detail, provider);
        ASSERT_NE(assistant, nullptr);
        EXPECT_EQ(assistant->height(), 32) << assistant->text().toStdString();
        // A width below the size hint would cut the label.
        EXPECT_GE(assistant->width(), assistant->sizeHint().width()) << assistant->text().toStdString();
    }
}

TEST_F(ProjectDetailTest, LinkDownDisablesEveryAssistantAndSaysWhy) {
    models.feed.setLinkConnected(false);
    // The session is ready, so the lost link is the one reason for the disabled buttons.
    auto detail = shown(project({made("r", "Ready one", S::ready)}));
    for (const P provider : AssistantProviders::allCases()) {
        EXPECT_FALSE(button(*detail, provider)->isEnabled());
    }
    EXPECT_EQ(hint(*detail), QStringLiteral("Connect this Mac to start or continue work."));

    // The same pane must react to the feed; it is not built again.
    models.feed.setLinkConnected(true);
    EXPECT_TRUE(button(*detail, P::codex)->isEnabled());
    EXPECT_EQ(hint(*detail), QString()) << "a folder with a session needs no hint";
}

TEST_F(ProjectDetailTest, FolderWithoutSessionsOffersNewSessionsOnly) {
    // Without sessions there is nothing to view, so every label starts with New.
    auto detail = shown(project({}));
    EXPECT_EQ(labels(*detail), (QStringList{"New Claude", "New Codex", "New Zudivuv"}));
    EXPECT_EQ(hint(*detail), QStringLiteral("Start a session to make this folder available on your phone."));
    EXPECT_EQ(requireChild<ThemedLabel>(detail, QStringLiteral("projectDetail.count"))->text(),
              QStringLiteral("0"));
    EXPECT_TRUE(requireChild<ThemedLabel>(detail, QStringLiteral("projectDetail.empty"))->isVisible());
    EXPECT_FALSE(requireChild<RowListView>(detail, QStringLiteral("projectDetail.sessions"))->isVisible());

    // New work goes to a terminal in the project's folder with the provider clicked, and no
    // existing session is opened.
    QTest::mouseClick(button(*detail, P::quib), Qt::LeftButton);
    ASSERT_EQ(models.commands.terminals.size(), 1);
    EXPECT_EQ(models.commands.terminals.first(), std::make_pair(P::quib, path));
    EXPECT_TRUE(models.commands.opened.isEmpty());
}

TEST_F(ProjectDetailTest, ViewOrNewFollowsThePreferredSession) {
    MacSnapshot snapshot;
    const MacSession selectedBusy = made("codexBusy", "Busy", S::busy, true, P::codex);
    // A selection names both device and session, and both are copied from the session so that it
    // matches.
    snapshot.selected.insert(P::codex, MacSelection{selectedBusy.deviceId, selectedBusy.id});
    models.feed.setSnapshot(snapshot);
    // Claude has a connected ready session, so it is viewed. Codex has a busy one that counts
    // because it is selected. The third assistant has a busy one not selected, an offline one and
    // a ready one without connection; none qualifies, so it offers a new session.
    const QList<MacSession> sessions{made("claudeReady", "Ready", S::ready, true, P::claude), selectedBusy,
                                     made("quibBusy", "Busy", S::busy, true, P::quib),
                                     made("quibOff", "Off", S::offline, true, P::quib),
                                     made("quibGone", "Gone", S::ready, false, P::quib)};
    auto detail = shown(project(sessions));
    EXPECT_EQ(labels(*detail), (QStringList{"View Claude", "View Codex", "New Zudivuv"}));

    QTest::mouseClick(button(*detail, P::codex), Qt::LeftButton);
    ASSERT_EQ(models.commands.opened.size(), 1);
    EXPECT_EQ(models.commands.opened.first().id, QStringLiteral("codexBusy"));
    QTest::mouseClick(button(*detail, P::quib), Qt::LeftButton);
    // The third assistant's click starts a terminal although it has three sessions in this folder.
    EXPECT_EQ(models.commands.terminals.size(), 1);

    // An empty snapshot drops the selection, and the busy Codex session alone no longer earns a
    // View label.
    models.feed.setSnapshot(MacSnapshot());
    EXPECT_EQ(labels(*detail), (QStringList{"View Claude", "New Codex", "New Zudivuv"}))
        << "a busy session that is not selected is not viewed";
}

TEST_F(ProjectDetailTest, MenuOffersRemovalOnlyForSavedFolders) {
    auto detail = shown(project({made("r", "One", S::ready)}, true));
    EXPECT_EQ(menuItems(*detail), (QStringList{ProjectDetail::showInFinder, ProjectDetail::removeFromTolm}));
    // The command receives the folder's path, not a session.
    item(*detail, ProjectDetail::removeFromTolm)->trigger();
    EXPECT_EQ(models.commands.removed, QStringList{path});

    // The same pane gets an unsaved version of the folder, so the remove item has to disappear
    // from a menu that already had it.
    detail->setProject(project({made("r", "One", S::ready)}, false));
    EXPECT_EQ(menuItems(*detail), QStringList{ProjectDetail::showInFinder});
}

TEST_F(ProjectDetailTest, ShowInFinderSaysSoWhenThereIsNoFolder) {
    auto detail = shown(project({}));
    item(*detail, ProjectDetail::showInFinder)->trigger();
    EXPECT_EQ(models.folders.shown, QStringList{path});
    EXPECT_TRUE(models.commands.missing.isEmpty());

    // From here the fake refuses to open the folder. The pane must pass the path on as missing,
    // which it did not do after the first, successful try.
    models.folders.opens = false;
    item(*detail, ProjectDetail::showInFinder)->trigger();
    EXPECT_EQ(models.commands.missing, QStringList{path});
}

TEST_F(ProjectDetailTest, SessionRowsOpenTheirSessionWhateverItsState) {
    auto detail =
        shown(project({made("off", "Offline work", S::offline), made("busy", "Working now", S::busy)}));
    EXPECT_EQ(requireChild<ThemedLabel>(detail, QStringLiteral("projectDetail.count"))->text(),
              QStringLiteral("2"));
    auto* list = detail->findChild<RowListView*>(QStringLiteral("projectDetail.sessions"));
    // The sort puts the busy session in row 0, so the offline one, given first, sits in row 1, the
    // row used below.
    ASSERT_EQ(list->model()->rowCount(), 2);
    // The tip is HTML, so a text document strips the markup before the words are compared.
    QTextDocument tip;
    tip.setHtml(list->model()->index(1, 0).data(Qt::ToolTipRole).toString());
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("Open Offline work"));

    list->setFocus();
    // The current row is set in code and Return opens it, so this covers the keyboard path; an
    // offline session opens like any other.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(models.commands.opened.size(), 1);
    EXPECT_EQ(models.commands.opened.first().id, QStringLiteral("off"));
}

TEST_F(ProjectDetailTest, SessionTitlesWrapToTwoLinesAndAreCutAfterThem) {
    const QString longTitle =
        QStringLiteral("Upgrade the build to the new toolchain and fix every warning it "
                       "finds in the session list, the project detail and the gallery");
    auto detail = shown(project({made("short", "Task 2", S::ready), made("long", longTitle, S::busy)}));
    auto* list = detail->findChild<RowListView*>(QStringLiteral("projectDetail.sessions"));
    // The width comes from the list's real viewport, so the lines computed here are wrapped at the
    // width the rows have.
    const double width = ProjectSessionRowDelegate::titleWidth(list->viewport()->width());

    EXPECT_EQ(ProjectSessionRowDelegate::titleLines(QStringLiteral("Task 2"), width), QStringList{"Task 2"});
    const QStringList lines = ProjectSessionRowDelegate::titleLines(longTitle, width);
    ASSERT_EQ(lines.size(), 2);
    // The second line ends in an ellipsis because the title needs more than two lines.
    EXPECT_TRUE(lines.at(1).endsWith(QChar(0x2026))) << lines.at(1).toStdString();
    // The first line is an untouched beginning of the title; the cut falls on the last line alone.
    EXPECT_TRUE(longTitle.startsWith(lines.at(0)));

    // The short title was given first but is merely ready, so the busy session with the long title
    // takes row 0.
    const QRect busyRow = list->visualRect(list->model()->index(0, 0));
    const QRect readyRow = list->visualRect(list->model()->index(1, 0));
    EXPECT_GT(busyRow.height(), readyRow.height()) << "the busy session comes first with its two lines";
    // A screen reader gets the title whole, with the assistant before it and the state after it,
    // though the painted title is cut.
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Claude, ") + longTitle + QStringLiteral(", Working"));
}

TEST_F(ProjectDetailTest, TheActionsMenuOpensFromTheKeyboardAndEscapeGivesFocusBack) {
    auto detail = shown(project({}));
    // The pane must be the active window for the focus checks and the key presses that follow.
    QApplication::setActiveWindow(detail.get());
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(detail.get()), "");
    auto* actions = detail->findChild<QAbstractButton*>(QStringLiteral("projectDetail.actions"));
    actions->setFocus(Qt::TabFocusReason);
    QTest::keyClick(actions, Qt::Key_Space);
    // The test stops here if Space opened no menu, since the Escape check needs it open.
    ASSERT_EQ(QApplication::activePopupWidget(), detail->actionsMenu());
    // The button is passed along as the widget that must hold the focus once Escape has closed the
    // menu.
    EXPECT_EQ(AccessibilityWalk::escapeProblems(detail->actionsMenu(), actions), "");
}

} // namespace
} // namespace tolm
