/*
 * Checks how projects are filtered, counted, named and shown, from plain text helpers up to a
 * whole page driven by simulated clicks and keys. The early tests call static functions or build
 * single rows, and later ones use a fixture whose fake feed holds three folders. Those tests
 * change the page through input events or by setting new projects on the feed while the page is
 * alive, then read the result back through object names and visibility. Results are expected as
 * soon as the call returns; widgets waiting for deferred deletion are flushed by hand before they
 * are counted.
 */
#include "TolmMac/UI/Projects/ProjectsPage.h"

#include "AccessibilityWalk.h"
#include "SessionsTestData.h"
#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/EmptyState.h"
#include "TolmMac/UI/Components/SymbolButton.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Projects/ProjectDetail.h"
#include "TolmMac/UI/Projects/ProjectFilter.h"
#include "TolmMac/UI/Projects/ProjectList.h"
#include "TolmMac/UI/Projects/ProjectListRow.h"
#include "testsupport/UI/Projects/FakeProjectsModels.h"
#include "testsupport/UI/RequireChild.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

using namespace SessionsTestData;

// Builds a project with one session per entry in `states`, so two states give sessions s0 and s1.
// Numbering restarts in each folder, which means sessions of different folders can share an id.
// Without states the folder has no sessions.
ProjectSummary folder(const QString& path, QList<MacSessionState> states = {}, bool saved = true) {
    ProjectSummary project;
    project.path = path;
    project.saved = saved;
    for (qsizetype index = 0; index < states.size(); ++index) {
        project.sessions.append(session(QStringLiteral("s%1").arg(index),
                                        QStringLiteral("Task %1").arg(index), path, AssistantProvider::claude,
                                        states.at(index)));
    }
    return project;
}

// Keeps order and duplicates, so comparing two results checks the sequence as well as the content.
QStringList paths(const QList<ProjectSummary>& projects) {
    QStringList out;
    for (const ProjectSummary& project : projects) {
        out.append(project.path);
    }
    return out;
}

TEST(ProjectFilterTest, WordsSplitAtAnyWhiteSpaceAndMatchTheWholePathInAnyOrderAndCase) {
    EXPECT_EQ(ProjectFilter::tokens(QStringLiteral("code  web")), (QStringList{"code", "web"}));
    // A no-break space and an em space separate words just as a tab does, and blanks at either end
    // leave no empty word behind.
    EXPECT_EQ(ProjectFilter::tokens(QStringLiteral("\tcode\u00A0web\n\u2003")), (QStringList{"code", "web"}));
    EXPECT_TRUE(ProjectFilter::tokens(QStringLiteral("   ")).isEmpty());

    const QList<ProjectSummary> projects{folder(QStringLiteral("/Users/me/code/web-app")),
                                         folder(QStringLiteral("/Users/me/code/api")),
                                         folder(QStringLiteral("/srv/Web"))};
    // A folder is kept when its path contains each word of the query, so a query without words
    // keeps the whole list. Words are looked up independently: "web we" matches /srv/Web although
    // both words fall on the same letters. A slash is an ordinary character within a word, which
    // lets "users/ME" match across two path parts.
    const struct {
        const char* name;
        QString query;
        QStringList kept;
    } rows[] = {
        {"empty", QString(), paths(projects)},
        {"blanks only", QStringLiteral("  \t "), paths(projects)},
        {"any order, any case", QStringLiteral("WEB code"), {"/Users/me/code/web-app"}},
        {"overlapping words", QStringLiteral("web we"), {"/Users/me/code/web-app", "/srv/Web"}},
        {"tilde is not the home folder", QStringLiteral("~"), {}},
        {"whole path, not just the name",
         QStringLiteral("users/ME"),
         {"/Users/me/code/web-app", "/Users/me/code/api"}},
        {"one word missing", QStringLiteral("code zzz"), {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(paths(ProjectFilter::filtered(projects, row.query)), row.kept) << row.name;
    }
}

// Covers the three ways to reach the first folder or none: a path that is no longer shown and an
// absent path both give /a, while an empty list gives no value even when a path is asked for.
TEST(ProjectFilterTest, SelectionFallsBackToTheFirstShownFolder) {
    const QList<ProjectSummary> shown{folder(QStringLiteral("/a")), folder(QStringLiteral("/b"))};
    EXPECT_EQ(ProjectFilter::selected(shown, QStringLiteral("/b"))->path, QStringLiteral("/b"));
    EXPECT_EQ(ProjectFilter::selected(shown, QStringLiteral("/gone"))->path, QStringLiteral("/a"));
    EXPECT_EQ(ProjectFilter::selected(shown, std::nullopt)->path, QStringLiteral("/a"));
    EXPECT_FALSE(ProjectFilter::selected({}, QStringLiteral("/a")).has_value());
}

TEST(ProjectListRowTest, CountsAndPathsAsShown) {
    using S = MacSessionState;
    // Busy sessions count as running and ready ones do not, yet both count towards the total: busy
    // plus ready reads "1 running" and "2 sessions". The running text is empty, not "0 running",
    // when nothing is busy.
    const struct {
        const char* name;
        ProjectSummary project;
        QString running;
        QString sessions;
    } rows[] = {
        {"one busy, one ready", folder(QStringLiteral("/p"), {S::busy, S::ready}), "1 running", "2 sessions"},
        {"one session", folder(QStringLiteral("/p"), {S::ready}), "", "1 session"},
        {"no sessions", folder(QStringLiteral("/p")), "", "0 sessions"},
        {"three busy", folder(QStringLiteral("/p"), {S::busy, S::busy, S::busy}), "3 running", "3 sessions"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ProjectListRow::runningText(row.project), row.running) << row.name;
        EXPECT_EQ(ProjectListRow::sessionsText(row.project), row.sessions) << row.name;
        // The second argument acts as the home folder. The running label must be absent altogether
        // when its text would be empty, so its existence is compared rather than its text.
        ProjectListRow widget(row.project, QStringLiteral("/Users/ada"));
        EXPECT_EQ(widget.findChild<ThemedLabel*>(QStringLiteral("projects.row.running")) != nullptr,
                  !row.running.isEmpty())
            << row.name;
    }

    // With /Users/ada as home, the home folder itself becomes "~" and a path below it keeps its
    // remainder, while a path elsewhere stays whole.
    const struct {
        QString path;
        QString shown;
    } places[] = {{"/Users/ada", "~"}, {"/Users/ada/code/web", "~/code/web"}, {"/srv/build", "/srv/build"}};
    for (const auto& place : places) {
        ProjectListRow widget(folder(place.path), QStringLiteral("/Users/ada"));
        EXPECT_EQ(requireChild<ElidedLabel>(&widget, QStringLiteral("projects.row.path"))->text(),
                  place.shown);
        // The tooltip is read as HTML and turned back into plain text, so it may carry markup or
        // escapes but must still spell out the full path, without the tilde the row uses.
        QTextDocument tip;
        tip.setHtml(widget.toolTip());
        EXPECT_EQ(tip.toPlainText(), place.path);
    }
    EXPECT_EQ(ProjectsPage::folderCountText(0), QStringLiteral("0 folders"));
    EXPECT_EQ(ProjectsPage::folderCountText(1), QStringLiteral("1 folder"));
    EXPECT_EQ(ProjectsPage::folderCountText(2), QStringLiteral("2 folders"));
}

// Holds the fake models and small readers that look at the page as a user would, passing over
// widgets that are hidden. A test creates its own page, so it can change the feed before or after
// that.
class ProjectsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        using S = MacSessionState;
        // Tests lean on this order and content. web-app comes first, so it is the fallback choice,
        // and is the one folder with a busy session; "code" matches the first two; notes is last
        // and has no sessions.
        models.feed.setProjects({folder(QStringLiteral("/Users/ada/code/web-app"), {S::busy, S::ready}),
                                 folder(QStringLiteral("/Users/ada/code/api"), {S::ready}),
                                 folder(QStringLiteral("/Users/ada/notes"))});
    }

    // Showing the page matters beyond drawing it: the first folder is chosen when the page
    // appears, and the visibility checks need a shown window.
    std::unique_ptr<ProjectsPage> shownPage() {
        auto page = std::make_unique<ProjectsPage>(models.models());
        page->resize(1000, 700);
        page->show();
        return page;
    }

    // Rows hidden by a filter remain children of the page, so they are sorted out here. The order
    // is that of the widget tree as findChildren walks it.
    QList<ProjectListRow*> rows(ProjectsPage& page) {
        QList<ProjectListRow*> visible;
        for (ProjectListRow* row : page.findChildren<ProjectListRow*>()) {
            if (row->isVisibleTo(&page)) {
                visible.append(row);
            }
        }
        return visible;
    }

    // Gives null for a folder that is absent or filtered out. The pointer is good until a refresh
    // replaces that row, so tests look the row up again after changing the feed.
    ProjectListRow* row(ProjectsPage& page, const QString& path) {
        for (ProjectListRow* one : rows(page)) {
            if (one->project().path == path) {
                return one;
            }
        }
        return nullptr;
    }

    // The headings share one object name, so findChildren is needed to collect them all.
    QStringList sections(ProjectsPage& page) {
        QStringList titles;
        for (ThemedLabel* label : page.findChildren<ThemedLabel*>(QStringLiteral("projects.section"))) {
            if (label->isVisibleTo(&page)) {
                titles.append(label->text());
            }
        }
        return titles;
    }

    // Returns an empty string when no row is selected. A second selected row is reported with
    // EXPECT because the ASSERT macros cannot be used in a function that returns a value; the
    // later row's path is then returned.
    QString selectedRow(ProjectsPage& page) {
        QString path;
        for (ProjectListRow* one : rows(page)) {
            if (one->isSelected()) {
                EXPECT_TRUE(path.isEmpty()) << "two rows selected";
                path = one->project().path;
            }
        }
        return path;
    }

    // An empty result means no detail is visible. Hidden details are skipped because one may still
    // be among the children.
    QString detailPath(ProjectsPage& page) {
        for (ProjectDetail* detail : page.findChildren<ProjectDetail*>()) {
            if (detail->isVisibleTo(&page)) {
                return detail->project().path;
            }
        }
        return {};
    }

    // Clears first so the new text replaces the old query instead of being appended to it. The
    // keys go straight to the search field, whether or not it has focus.
    void type(ProjectsPage& page, const QString& text) {
        auto* search = page.findChild<QLineEdit*>(QStringLiteral("projects.search"));
        search->clear();
        QTest::keyClicks(search, text);
    }

    // Outlives the page, which is a local of the test body and so is destroyed before the
    // fixture's members.
    FakeProjectsModels models;
};

TEST_F(ProjectsPageTest, FirstFolderOfTheWholeListIsChosenWhenThePageAppears) {
    // Built directly instead of through shownPage() so the state before the first show can be
    // checked: no path is selected yet.
    auto page = std::make_unique<ProjectsPage>(models.models());
    EXPECT_FALSE(page->selectedPath().has_value());
    page->resize(1000, 700);
    page->show();
    EXPECT_EQ(page->selectedPath(), QStringLiteral("/Users/ada/code/web-app"));
    EXPECT_EQ(detailPath(*page), QStringLiteral("/Users/ada/code/web-app"));
    EXPECT_EQ(selectedRow(*page), QStringLiteral("/Users/ada/code/web-app"));
}

// Separates the remembered choice, selectedPath(), from the folder on display, which the detail
// and the selected row reveal. The two differ while a filter hides the chosen folder.
TEST_F(ProjectsPageTest, FilteringFallsBackWithoutForgettingTheChosenFolder) {
    auto page = shownPage();
    QTest::mouseClick(row(*page, QStringLiteral("/Users/ada/notes")), Qt::LeftButton);
    EXPECT_EQ(page->selectedPath(), QStringLiteral("/Users/ada/notes"));
    EXPECT_EQ(detailPath(*page), QStringLiteral("/Users/ada/notes"));

    // Matches web-app and api but not the chosen notes, so the display falls back to web-app, the
    // first of the two remaining rows.
    type(*page, QStringLiteral("CODE"));
    EXPECT_EQ(rows(*page).size(), 2);
    EXPECT_EQ(detailPath(*page), QStringLiteral("/Users/ada/code/web-app"));
    EXPECT_EQ(selectedRow(*page), QStringLiteral("/Users/ada/code/web-app"));
    EXPECT_EQ(page->selectedPath(), QStringLiteral("/Users/ada/notes"))
        << "the fallback is never written back";
    // The count follows the filtered list: two folders here, although the feed holds three.
    EXPECT_EQ(requireChild<ThemedLabel>(page, QStringLiteral("projects.count"))->text(),
              QStringLiteral("2 folders"));

    auto* clear = page->findChild<SymbolButton*>(QStringLiteral("projects.clearSearch"));
    ASSERT_TRUE(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_FALSE(clear->isVisible());
    // Emptying the search brings notes back without another click, which works because the
    // fallback left the remembered choice alone.
    EXPECT_EQ(detailPath(*page), QStringLiteral("/Users/ada/notes"));
    EXPECT_EQ(selectedRow(*page), QStringLiteral("/Users/ada/notes"));
}

TEST_F(ProjectsPageTest, NoMatchFillsTheListAndDropsTheDetail) {
    auto page = shownPage();
    type(*page, QStringLiteral("nothing-like-this"));
    // The empty state takes the list's place, and the whole detail column disappears with it,
    // since there is no first folder left to fall back to.
    EXPECT_TRUE(requireChild<EmptyState>(page, QStringLiteral("projects.noMatches"))->isVisible());
    EXPECT_FALSE(requireChild<QScrollArea>(page, QStringLiteral("projects.list"))->isVisible());
    EXPECT_FALSE(requireChild<QWidget>(page, QStringLiteral("projects.detailColumn"))->isVisible());
    EXPECT_EQ(requireChild<ThemedLabel>(page, QStringLiteral("projects.count"))->text(),
              QStringLiteral("0 folders"));
    // Typing a query that matches again must recover from the empty state, and one match uses the
    // singular.
    type(*page, QStringLiteral("notes"));
    EXPECT_EQ(requireChild<ThemedLabel>(page, QStringLiteral("projects.count"))->text(),
              QStringLiteral("1 folder"));
}

TEST_F(ProjectsPageTest, SectionsSplitRunningFromOtherFolders) {
    using S = MacSessionState;
    auto page = shownPage();
    // The running heading carries a count after a middle dot. With one busy folder and two others,
    // both headings appear.
    EXPECT_EQ(sections(*page), (QStringList{QStringLiteral("Running \u00B7 1"), "Other folders"}));
    QStringList order;
    for (ProjectListRow* one : rows(*page)) {
        order.append(one->project().path);
    }
    // The running folder already comes first in the feed, so splitting into sections must leave
    // the order as it was.
    EXPECT_EQ(order, paths(models.feed.projects()));

    // A heading appears when its group has folders. With nothing busy a single plain "Folders"
    // heading is used, and with both folders busy the "Other folders" heading goes away.
    models.feed.setProjects({folder(QStringLiteral("/a"), {S::ready}), folder(QStringLiteral("/b"))});
    EXPECT_EQ(sections(*page), QStringList{"Folders"});
    models.feed.setProjects(
        {folder(QStringLiteral("/a"), {S::busy}), folder(QStringLiteral("/b"), {S::busy})});
    EXPECT_EQ(sections(*page), QStringList{QStringLiteral("Running \u00B7 2")});
}

TEST_F(ProjectsPageTest, ARefreshRedoesOnlyTheFolderThatChanged) {
    using S = MacSessionState;
    auto page = shownPage();
    const QString api = QStringLiteral("/Users/ada/code/api");
    const QString webApp = QStringLiteral("/Users/ada/code/web-app");
    const QString notes = QStringLiteral("/Users/ada/notes");
    // These pointers are kept to compare identity later: an untouched folder must still have the
    // very same widget after the refresh.
    ProjectListRow* webAppRow = row(*page, webApp);
    ProjectListRow* apiRow = row(*page, api);
    ProjectListRow* notesRow = row(*page, notes);
    // A widget gets keyboard focus only while its window is active, so without this the focus
    // check further down would fail.
    QApplication::setActiveWindow(page.get());
    notesRow->setFocus();
    const ProjectListModel& model = requireChild<ProjectList>(page, QStringLiteral("projects.list"))->model();
    // The spies attach after the page has loaded, so the initial filling of the model is not
    // counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

    QList<ProjectSummary> projects = models.feed.projects();
    // Goes from one ready session to two while keeping path and position, so the refresh should
    // count as a change and not as a removal plus an insertion.
    projects[1] = folder(api, {S::ready, S::ready});
    models.feed.setProjects(projects);

    ASSERT_EQ(changed.size(), 1);
    // The model row is taken from the signal instead of being assumed to equal the feed index 1;
    // the row's path then proves it is the right one. Equal first and last rows mean the signal
    // covers a single row.
    const int apiIndex = changed.first().at(0).value<QModelIndex>().row();
    EXPECT_EQ(model.rowAt(apiIndex)->project.path, api);
    EXPECT_EQ(changed.first().at(1).value<QModelIndex>().row(), apiIndex);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(moved.isEmpty());
    // Keeping the widgets is what lets focus on notes and the selection of web-app survive a
    // refresh.
    EXPECT_EQ(row(*page, webApp), webAppRow);
    EXPECT_EQ(row(*page, notes), notesRow);
    EXPECT_TRUE(notesRow->hasFocus());
    EXPECT_TRUE(webAppRow->isSelected());
    ASSERT_NE(row(*page, api), apiRow) << "the changed folder's row is redone";
    EXPECT_EQ(requireChild<ThemedLabel>(row(*page, api), QStringLiteral("projects.row.sessions"))->text(),
              QStringLiteral("2 sessions"));
    // Deferred deletions normally wait for the event loop, which this test does not run. Flushing
    // them makes sure the replaced api row is gone, as findChildren would count it even when
    // hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChildren<ProjectListRow*>().size(), 3);
}

TEST_F(ProjectsPageTest, ChosenFolderLeavingTheListShowsTheFirst) {
    auto page = shownPage();
    QTest::mouseClick(row(*page, QStringLiteral("/Users/ada/notes")), Qt::LeftButton);
    QList<ProjectSummary> fewer = models.feed.projects();
    // Drops notes, the last folder in the feed and the one just chosen.
    fewer.removeLast();
    models.feed.setProjects(fewer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(detailPath(*page), QStringLiteral("/Users/ada/code/web-app"));
    // Counts hidden details too, so the detail of the departed folder must have been deleted and
    // not merely covered.
    EXPECT_EQ(page->findChildren<ProjectDetail*>().size(), 1);
}

TEST_F(ProjectsPageTest, AddingFoldersPassesTheChosenOnesAndChangesNothingElse) {
    auto page = shownPage();
    // Narrows the list beforehand so the test can show that adding folders leaves the search text
    // alone.
    type(*page, QStringLiteral("code"));
    auto* add = page->findChild<QAbstractButton*>(QStringLiteral("projects.addFolders"));
    QTest::mouseClick(add, Qt::LeftButton);
    // The chooser was asked once but has no answer set yet, which stands for cancelling.
    EXPECT_EQ(models.chooser.requests, 1);
    EXPECT_TRUE(models.commands.added.isEmpty()) << "a cancelled chooser adds nothing";

    // The folders are deliberately out of alphabetical order: they must arrive in one call, in the
    // order chosen.
    models.chooser.answer = {QUrl::fromLocalFile(QStringLiteral("/srv/b")),
                             QUrl::fromLocalFile(QStringLiteral("/srv/a"))};
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(models.commands.added.size(), 1);
    EXPECT_EQ(models.commands.added.first(), models.chooser.answer);
    EXPECT_EQ(requireChild<QLineEdit>(page, QStringLiteral("projects.search"))->text(),
              QStringLiteral("code"));
    EXPECT_EQ(page->selectedPath(), QStringLiteral("/Users/ada/code/web-app"));
}

TEST_F(ProjectsPageTest, WithoutFoldersOnlyTheInvitationShows) {
    // Emptied before the page is created, so the page starts without folders instead of losing
    // them.
    models.feed.setProjects({});
    auto page = shownPage();
    EXPECT_FALSE(page->selectedPath().has_value());
    auto* empty = page->findChild<EmptyState*>(QStringLiteral("projects.noFolders"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->titleLabel()->text(), QStringLiteral("Add your first project"));
    EXPECT_FALSE(requireChild<QLineEdit>(page, QStringLiteral("projects.search"))->isVisible());
    // No detail may exist at all here, not even a hidden one.
    EXPECT_TRUE(page->findChildren<ProjectDetail*>().isEmpty());
}

TEST_F(ProjectsPageTest, KeyboardReachesEveryControlAndEachHasAName) {
    auto page = shownPage();
    // An empty report means no problems. The walk also moves focus around, so the test places
    // focus itself before going on.
    EXPECT_EQ(AccessibilityWalk::keyboardProblems(page.get()), "");
    ProjectListRow* notes = row(*page, QStringLiteral("/Users/ada/notes"));
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(page->selectedPath(), QStringLiteral("/Users/ada/notes"));

    // Up moves focus and selection together, so each press is sent to whichever widget has focus
    // by then. The path runs from notes to api to web-app, and the last press at the top stays on
    // web-app.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(page->selectedPath(), QStringLiteral("/Users/ada/code/api"));
    auto* focused = qobject_cast<ProjectListRow*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->project().path, QStringLiteral("/Users/ada/code/api"));
    EXPECT_TRUE(focused->isSelected());
    QTest::keyClick(focused, Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(page->selectedPath(), QStringLiteral("/Users/ada/code/web-app")) << "the first row stays first";
}

} // namespace
} // namespace tolm
