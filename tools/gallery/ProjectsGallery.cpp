#include "ProjectsGallery.h"

#include "GalleryHelpers.h"
#include "GallerySheet.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Projects/ProjectDetail.h"
#include "TolmMac/UI/Projects/ProjectsPage.h"
#include "testsupport/UI/Projects/FakeProjectsModels.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace tolm::gallery {

namespace {

const QString home = QStringLiteral("/Users/ada");

// A sheet that keeps the fake models its views read.
class ProjectsSheet final : public QWidget {
public:
    explicit ProjectsSheet(const QString& title, int columns)
        : m_sheet(new Sheet(title, columns)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_sheet);
    }

    Sheet* sheet() const { return m_sheet; }
    FakeProjectsModels& fakes() {
        m_fakes.push_back(std::make_unique<FakeProjectsModels>());
        m_fakes.back()->home = home;
        return *m_fakes.back();
    }

private:
    Sheet* m_sheet;
    std::vector<std::unique_ptr<FakeProjectsModels>> m_fakes;
};

QWidget* framed(QWidget* view, QSize size) {
    view->setFixedSize(size);
    view->setAutoFillBackground(true);
    QPalette colors = view->palette();
    colors.setColor(QPalette::Window, Theme::panel());
    view->setPalette(colors);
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
    snapshot.selected.insert(AssistantProvider::codex,
                             MacSelection{QStringLiteral("mac1"), QStringLiteral("w2")});
    return snapshot;
}

std::unique_ptr<QWidget> projectsPageSheet() {
    auto owner = std::make_unique<ProjectsSheet>(QStringLiteral("Projects page"), 1);
    const QSize size(1100, 620);

    FakeProjectsModels& browsing = owner->fakes();
    browsing.feed.setProjects(catalogue());
    browsing.feed.setSnapshot(selectedCodex());
    owner->sheet()->add(QStringLiteral("running and other folders, first folder chosen"),
                        framed(new ProjectsPage(browsing.models()), size));

    FakeProjectsModels& searching = owner->fakes();
    searching.feed.setProjects(catalogue());
    auto* searched = new ProjectsPage(searching.models());
    searched->findChild<QLineEdit*>(QStringLiteral("projects.search"))->setText(QStringLiteral("ada notes"));
    owner->sheet()->add(QStringLiteral("searching, this Mac not connected"),
                        framed(searched, QSize(1100, 420)));
    searching.feed.setLinkConnected(false);

    FakeProjectsModels& noMatch = owner->fakes();
    noMatch.feed.setProjects(catalogue());
    auto* nothing = new ProjectsPage(noMatch.models());
    nothing->findChild<QLineEdit*>(QStringLiteral("projects.search"))->setText(QStringLiteral("kernel"));
    owner->sheet()->add(QStringLiteral("no folder matches"), framed(nothing, QSize(1100, 420)));

    FakeProjectsModels& empty = owner->fakes();
    owner->sheet()->add(QStringLiteral("no folders yet"),
                        framed(new ProjectsPage(empty.models()), QSize(1100, 420)));
    return owner;
}

std::unique_ptr<QWidget> projectDetailSheet() {
    auto owner = std::make_unique<ProjectsSheet>(QStringLiteral("Project detail"), 3);
    const QSize size(330, 560);

    FakeProjectsModels& working = owner->fakes();
    working.feed.setSnapshot(selectedCodex());
    owner->sheet()->add(QStringLiteral("sessions: busy first, Task 2 before Task 10"),
                        framed(new ProjectDetail(working.models(), webApp()), size));

    FakeProjectsModels& fresh = owner->fakes();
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
        {"projects-page", projectsPageSheet},
        {"project-detail", projectDetailSheet},
    };
    return renderNamedSheets(sheets, folder, lookName, log);
}

} // namespace tolm::gallery
