/*
 * Saves pictures of the projects page and of the project detail, both fed with made-up sessions
 * instead of a live account. The page is drawn inside the whole main window, once for each state
 * in a table, by handing a WindowShot to saveWindow. The detail views are laid out together on one
 * sheet, which renderNamedSheets builds through the projectDetailSheet function. Both parts take
 * their data from the same catalogue of sample projects, so a change there shows in both. A
 * picture that fails does not keep the later page states or the detail sheet from being tried; it
 * only turns the final result false.
 */
#include "ProjectsGallery.h"

#include "GalleryHelpers.h"
#include "GallerySheet.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Projects/ProjectDetail.h"
#include "TolmMac/UI/Projects/ProjectsPage.h"
#include "TolmMac/UI/Shell/MainWindow.h"
#include "WindowShot.h"
#include "testsupport/UI/Projects/FakeProjectsModels.h"
#include "testsupport/UI/Shell/FakeShellModel.h"
#include "testsupport/UI/Shell/FakeShellPages.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace tolm::gallery {

namespace {

// The sample paths spell this folder out again, so change them together. The project under /srv
// lies outside it on purpose of contrast with the others.
const QString home = QStringLiteral("/Users/ada");

// A sheet that keeps the fake models its views read.
class ProjectsSheet final : public QWidget {
public:
    explicit ProjectsSheet(const QString& title, int columns)
        : m_sheet(new Sheet(title, columns)) {
        // Adding the sheet to this layout makes it a child of the widget, so Qt deletes it and
        // m_sheet stays a plain pointer.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_sheet);
    }

    Sheet* sheet() const { return m_sheet; }
    // Makes a new set of fakes on each call, so a change for one view does not reach the views
    // beside it. The set sits behind a unique_ptr, so its address holds when the vector grows and
    // references from earlier calls stay good.
    FakeProjectsModels& fakes() {
        m_fakes.push_back(std::make_unique<FakeProjectsModels>());
        m_fakes.back()->home = home;
        return *m_fakes.back();
    }

private:
    Sheet* m_sheet;
    std::vector<std::unique_ptr<FakeProjectsModels>> m_fakes;
};

// Returns the view it was given, so the call can stand inside Sheet::add.
QWidget* framed(QWidget* view, QSize size) {
    view->setFixedSize(size);
    return view;
}

MacSession sample(const QString& id, const QString& title, const QString& cwd, AssistantProvider provider,
                  MacSessionState state, bool connected = true) {
    MacSession made;
    made.id = id;
    made.deviceId = QStringLiteral("mac1");
    made.provider = provider;
    made.title = title;
    made.cwd = cwd;
    made.state = state;
    made.connected = connected;
    return made;
}

// The sessions are listed out of order: ready, busy, then "Task 10" before "Task 2". The detail's
// caption promises busy first and Task 2 before Task 10, so the picture shows the view's own
// sorting. A plain text comparison would put "Task 10" first, because "1" sorts before "2".
ProjectSummary webApp() {
    const QString path = QStringLiteral("/Users/ada/Projects/tolm-web");
    return ProjectSummary{path,
                          {sample(QStringLiteral("w1"), QStringLiteral("Fix the flaky session list test"),
                                  path, AssistantProvider::claude, MacSessionState::ready),
                           sample(QStringLiteral("w2"),
                                  QStringLiteral("Upgrade the build to the new toolchain and update every "
                                                 "lock file that pins the old compiler"),
                                  path, AssistantProvider::codex, MacSessionState::busy),
                           sample(QStringLiteral("w3"), QStringLiteral("Task 10"), path,
                                  AssistantProvider::claude, MacSessionState::offline, false),
                           sample(QStringLiteral("w4"), QStringLiteral("Task 2"), path,
                                  AssistantProvider::quib, MacSessionState::offline, false)},
                          true};
}

// The order matters: projectDetailSheet takes entry 1, the project with one session, and entry 4,
// the notes folder without sessions. Put new projects at the end or adjust those indexes.
QList<ProjectSummary> catalogue() {
    const QString core = QStringLiteral("/Users/ada/Projects/tolm-core");
    const QString notes = QStringLiteral("/Users/ada/Documents/notes");
    return {
        webApp(),
        ProjectSummary{core,
                       {sample(QStringLiteral("c1"), QStringLiteral("Profile the snapshot decoder"), core,
                               AssistantProvider::codex, MacSessionState::ready)},
                       false},
        ProjectSummary{home, {}, true},
        ProjectSummary{
            QStringLiteral("/srv/deploy/agent-with-a-rather-long-folder-name/releases/current"), {}, true},
        ProjectSummary{notes, {}, true}};
}

MacSnapshot selectedCodex() {
    MacSnapshot snapshot;
    // Device and session id must match a sample session. "mac1" is the device sample() gives, and
    // "w2" is the busy codex session in webApp().
    snapshot.selected.insert(AssistantProvider::codex,
                             MacSelection{QStringLiteral("mac1"), QStringLiteral("w2")});
    return snapshot;
}

// The projects page in the real window, in its states.
bool renderProjectsPage(const QString& folder, const QString& lookName, QTextStream& log) {
    struct State {
        const char* name;
        // Typed into the page once the window exists; when empty, no arrange step is set and the
        // search field is left alone.
        QString search;
        std::function<void(FakeProjectsModels&)> set;
    };
    const State states[] = {
        {"browsing",
         {},
         [](FakeProjectsModels& fakes) {
             fakes.feed.setProjects(catalogue());
             fakes.feed.setSnapshot(selectedCodex());
         }},
        {"searching-offline", QStringLiteral("ada notes"),
         [](FakeProjectsModels& fakes) {
             // The search text for this state, "ada notes", has two words that both occur in
             // /Users/ada/Documents/notes but not side by side.
             fakes.feed.setProjects(catalogue());
             fakes.feed.setLinkConnected(false);
         }},
        {"no-match", QStringLiteral("kernel"),
         [](FakeProjectsModels& fakes) { fakes.feed.setProjects(catalogue()); }},
        {"empty", {}, [](FakeProjectsModels& fakes) { fakes.feed.setProjects({}); }},
    };
    bool ok = true;
    for (const State& state : states) {
        WindowShot shot;
        shot.page = AppPage::projects;
        // Holding the state by reference works because saveWindow is called within the same turn
        // of the loop and the table outlives it.
        shot.set = [&state](FakeShellModel&, FakeShellPages& pages) {
            pages.projects.home = home;
            state.set(pages.projects);
        };
        if (!state.search.isEmpty()) {
            shot.arrange = [&state](MainWindow& window, FakeShellPages&) {
                // The page must have a line edit with exactly this object name, since the result
                // is used directly.
                shownPage(window)
                    ->findChild<QLineEdit*>(QStringLiteral("projects.search"))
                    ->setText(state.search);
            };
        }
        // The save stands left of && so that it runs even when an earlier state failed. With
        // folder "out" and look "dark", the first state goes to
        // out/projects-page-browsing-dark.png.
        ok =
            saveWindow(
                shot,
                QStringLiteral("%1/projects-page-%2-%3.png").arg(folder, QLatin1String(state.name), lookName),
                log) &&
            ok;
    }
    return ok;
}

std::unique_ptr<QWidget> projectDetailSheet() {
    auto owner = std::make_unique<ProjectsSheet>(QStringLiteral("Project detail"), 3);
    const QSize size(330, 560);

    FakeProjectsModels& working = owner->fakes();
    working.feed.setSnapshot(selectedCodex());
    owner->sheet()->add(QStringLiteral("sessions: busy first, Task 2 before Task 10"),
                        framed(new ProjectDetail(working.models(), webApp()), size));

    FakeProjectsModels& fresh = owner->fakes();
    // These fakes get no snapshot and no link change, so the view shows their starting values.
    owner->sheet()->add(QStringLiteral("saved folder without sessions"),
                        framed(new ProjectDetail(fresh.models(), catalogue().at(4)), size));

    FakeProjectsModels& offline = owner->fakes();
    offline.feed.setLinkConnected(false);
    owner->sheet()->add(QStringLiteral("this Mac not connected"),
                        framed(new ProjectDetail(offline.models(), catalogue().at(1)), size));
    return owner;
}

} // namespace

bool renderProjectSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    const NamedSheet sheets[] = {
        {"project-detail", projectDetailSheet},
    };
    // Kept in a variable so that the detail sheet is still written when a page picture failed.
    const bool page = renderProjectsPage(folder, lookName, log);
    return renderNamedSheets(sheets, folder, lookName, log) && page;
}

} // namespace tolm::gallery
