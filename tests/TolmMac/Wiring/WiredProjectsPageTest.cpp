/*
 * Checks the projects page and the feed and commands beneath it against the application model. The
 * page test opens the real window, reaches the page through the Go command and triggers actions
 * from the visible detail's menu. The feed test uses no window and counts the signals that follow
 * each change to the saved folders or the link.
 */
#include "TolmMac/UI/Projects/ProjectDetail.h"
#include "TolmMac/UI/Projects/ProjectListRow.h"
#include "TolmMac/UI/Projects/ProjectsPage.h"
#include "TolmMac/UI/Shell/MainShell.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "TolmMac/UI/Shell/RootView.h"
#include "TolmMac/Wiring/AppModelPages.h"
#include "TolmMac/Wiring/AppModelProjectCommands.h"
#include "TolmMac/Wiring/AppModelProjectsFeed.h"
#include "TolmMac/Wiring/AppModelShell.h"
#include "WiredWindowFixture.h"
#include "testsupport/App/ModelStateWriter.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace tolm::testing {
namespace {

// The projects page as the window builds it, over the application model.
class WiredProjectsPageTest : public WiredWindowFixture {
protected:
    // Opens the window first, because both the command and the page lookup belong to it. The
    // result is null if the command did not lead to the projects page.
    ProjectsPage* openProjects(AppModel& model) {
        open(model);
        window->command(QStringLiteral("go.projects"))->trigger();
        return shown<ProjectsPage>();
    }

    // The page can hold more than one detail, so only one visible within the page is searched; a
    // hidden one may carry the same action texts. Hidden actions are skipped too, and null means
    // that nothing matched.
    static QAction* menuItem(ProjectsPage& page, const QString& text) {
        for (ProjectDetail* detail : page.findChildren<ProjectDetail*>()) {
            if (detail->isVisibleTo(&page)) {
                for (QAction* action : detail->actionsMenu()->actions()) {
                    if (action->text() == text && action->isVisible()) {
                        return action;
                    }
                }
            }
        }
        return nullptr;
    }
};

TEST_F(WiredProjectsPageTest, SavedFoldersAreListedAndTheDetailActsOnTheModel) {
    AppModel& model = signedIn();
    // This path is never created on disk, which is what makes showing it fail with a notice below.
    const QString gone = home.path() + QStringLiteral("/gone-away");
    testing::ModelStateWriter(model).setSavedFolders({gone});
    ProjectsPage* page = openProjects(model);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->filteredProjects().size(), 1);
    EXPECT_EQ(page->selectedProject()->path, gone);

    menuItem(*page, ProjectDetail::showInFinder)->trigger();
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->text, AppModelProjectCommands::noFolderHere);

    menuItem(*page, ProjectDetail::removeFromTolm)->trigger();
    // Widgets dropped with deleteLater stay children of the page until their deferred delete event
    // is delivered. Delivering those events here lets the search below see that no detail remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(model.savedFolders().isEmpty());
    EXPECT_TRUE(page->findChildren<ProjectDetail*>().isEmpty());
}

TEST_F(WiredProjectsPageTest, TheFeedFollowsSavedFoldersLinkAndSnapshot) {
    AppModel& model = build();
    AppModelProjectsFeed feed(model);
    AppModelProjectCommands commands(model);
    QSignalSpy projects(&feed, &ProjectsFeed::projectsChanged);
    QSignalSpy link(&feed, &ProjectsFeed::linkChanged);

    // Two folders added in one call make one signal. The trailing slash of the second is dropped,
    // and the model keeps the order given, b then a, while the feed lists a first.
    commands.addFolders(
        {QUrl::fromLocalFile(QStringLiteral("/srv/b")), QUrl::fromLocalFile(QStringLiteral("/srv/a/"))});
    EXPECT_EQ(model.savedFolders(), (QStringList{"/srv/b", "/srv/a"}));
    EXPECT_EQ(projects.count(), 1);
    ASSERT_EQ(feed.projects().size(), 2);
    EXPECT_EQ(feed.projects().first().path, QStringLiteral("/srv/a"));
    commands.removeSavedFolder(QStringLiteral("/srv/b"));
    EXPECT_EQ(projects.count(), 2);

    testing::ModelStateWriter(model).setLink(LinkState::of(LinkState::Kind::connected));
    EXPECT_TRUE(feed.linkConnected());
    EXPECT_EQ(link.count(), 1);
}

} // namespace
} // namespace tolm::testing
