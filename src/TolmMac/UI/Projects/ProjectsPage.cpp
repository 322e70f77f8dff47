/*
 * Lays out a searchable list of project folders beside a detail column and keeps both in step with
 * the feed. A change of the search text, the chosen path or the feed's projects ends in render(),
 * which reads the feed anew, works out the filtered list and the selection, and hands them to the
 * list and the detail. The selection is taken from the filtered folders, so a search can move the
 * detail to another folder without overwriting the stored choice.
 */
#include "TolmMac/UI/Projects/ProjectsPage.h"

#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/EmptyState.h"
#include "TolmMac/UI/Components/PageHeader.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SearchField.h"
#include "TolmMac/UI/Components/SymbolButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/TintedPanel.h"
#include "TolmMac/UI/Projects/FolderChooser.h"
#include "TolmMac/UI/Projects/ProjectCommands.h"
#include "TolmMac/UI/Projects/ProjectDetail.h"
#include "TolmMac/UI/Projects/ProjectFilter.h"
#include "TolmMac/UI/Projects/ProjectList.h"
#include "TolmMac/UI/Projects/ProjectsFeed.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tolm {

namespace {

// The detail column is fixed at this width; the list column has the stretch and takes the rest.
constexpr int detailWidth = 330;

// Installs the layout on the owner, so a caller may drop the result and reach it later through
// layout(), as the detail column does.
QVBoxLayout* stack(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

ProjectsPage::ProjectsPage(const ProjectsViewModels& models, QWidget* parent)
    : QWidget(parent)
    , m_models(models) {
    setObjectName(QStringLiteral("projectsPage"));
    auto* page = stack(this);

    auto* add = new PrimaryButton(QStringLiteral("Add folders"));
    add->setObjectName(QStringLiteral("projects.addFolders"));
    add->setSymbol(QStringLiteral("plus"));
    add->setAccessibleName(QStringLiteral("Add folders"));
    add->setAccessibleDescription(QStringLiteral("Choose folders for the assistants to work in"));
    connect(add, &QAbstractButton::clicked, this, &ProjectsPage::addFolders);
    auto* header = new PageHeader(QStringLiteral("Projects"),
                                  QStringLiteral("Your folders and the work happening in them."), add, this);
    header->setContentsMargins(28, 28, 28, 28);
    page->addWidget(header);
    page->addWidget(new Divider(Qt::Horizontal, this));

    // This and the columns have the same stretch, and render() shows exactly one of them, so the
    // visible one fills the page below the divider.
    m_noFolders =
        new EmptyState(QStringLiteral("folder.badge.plus"), QStringLiteral("Add your first project"),
                       QStringLiteral("Choose a folder to start working with Claude or Codex."), this);
    m_noFolders->setObjectName(QStringLiteral("projects.noFolders"));
    page->addWidget(m_noFolders, 1);

    m_columns = new QWidget(this);
    auto* columns = new QHBoxLayout(m_columns);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    page->addWidget(m_columns, 1);

    auto* listColumn = new QWidget(m_columns);
    auto* list = stack(listColumn);
    auto* searchPanel =
        new TintedPanel(TintedPanel::Look{Theme::Name::hover, 1, std::nullopt, 1, 9}, listColumn);
    auto* search = new QHBoxLayout(searchPanel);
    search->setContentsMargins(11, 11, 11, 11);
    search->setSpacing(8);
    search->addWidget(
        new SymbolView(QStringLiteral("magnifyingglass"), 13, Theme::Name::secondary, searchPanel));
    m_search =
        new SearchField(QStringLiteral("Find a folder"), QStringLiteral("Find a folder"), 13, searchPanel);
    m_search->setObjectName(QStringLiteral("projects.search"));
    search->addWidget(m_search, 1);
    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), 13, Theme::Name::secondary,
                               QStringLiteral("Clear folder search"), searchPanel);
    m_clear->setObjectName(QStringLiteral("projects.clearSearch"));
    m_clear->hide();
    search->addWidget(m_clear);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(20, 18, 20, 18);
    searchRow->addWidget(searchPanel);
    list->addLayout(searchRow);

    m_noMatches = new EmptyState(QStringLiteral("magnifyingglass"), QStringLiteral("No matching folders"),
                                 QStringLiteral("Try another folder name or path."), listColumn);
    m_noMatches->setObjectName(QStringLiteral("projects.noMatches"));
    list->addWidget(m_noMatches, 1);
    m_list = new ProjectList(m_models.home, listColumn);
    connect(m_list, &ProjectList::chosen, this, &ProjectsPage::choose);
    list->addWidget(m_list, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 16, 24, 16);
    m_footerCount = new ThemedLabel({}, 12, Theme::Name::secondary, QFont::Normal, listColumn);
    m_footerCount->setObjectName(QStringLiteral("projects.count"));
    footer->addWidget(m_footerCount);
    footer->addStretch(1);
    footer->addWidget(
        new ThemedLabel(QStringLiteral("This Mac"), 12, Theme::Name::secondary, QFont::Normal, listColumn));
    list->addLayout(footer);
    columns->addWidget(listColumn, 1);

    m_detailDivider = new Divider(Qt::Vertical, m_columns);
    columns->addWidget(m_detailDivider);
    m_detailColumn =
        new TintedPanel(TintedPanel::Look{Theme::Name::sidebar, 0.45, std::nullopt, 1, 0}, m_columns);
    m_detailColumn->setObjectName(QStringLiteral("projects.detailColumn"));
    m_detailColumn->setFixedWidth(detailWidth);
    stack(m_detailColumn);
    columns->addWidget(m_detailColumn);

    // The query is stored before render() reads it. The clear button needs no render of its own,
    // because clearing the field changes its text and comes through here.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        render();
    });
    connect(m_clear, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    connect(&m_models.feed, &ProjectsFeed::projectsChanged, this, &ProjectsPage::render);
    // Runs last because render() uses the widgets made above. No path is chosen yet, so the detail
    // starts on the first folder shown.
    render();
}

QList<ProjectSummary> ProjectsPage::filteredProjects() const {
    return ProjectFilter::filtered(m_models.feed.projects(), m_query);
}

std::optional<ProjectSummary> ProjectsPage::selectedProject() const {
    return ProjectFilter::selected(filteredProjects(), m_selectedPath);
}

QString ProjectsPage::folderCountText(qsizetype count) {
    // The number goes in first and holds no percent sign, so the second arg() fills only the
    // ending: 3 gives "3 folder%2", then "3 folders".
    return QStringLiteral("%1 folder%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

void ProjectsPage::addFolders() {
    // Nothing is rendered here after adding; the page redraws when the feed emits projectsChanged.
    const QList<QUrl> chosen = m_models.chooser.chooseFolders(this);
    if (!chosen.isEmpty()) {
        m_models.commands.addFolders(chosen);
    }
}

// Show events come each time the page reappears, so the flag limits this to the first one. Until
// then the detail merely falls back to the first folder shown; here that folder's path becomes the
// stored choice, so a later reordering of the feed does not switch the detail. If the feed is
// still empty at this point, nothing is stored and the fallback stays in force.
void ProjectsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        const QList<ProjectSummary> projects = m_models.feed.projects();
        if (!m_selectedPath && !projects.isEmpty()) {
            m_selectedPath = projects.first().path;
            render();
        }
    }
}

// A path is remembered rather than a row number or a project, so the choice survives reordering,
// and a search that hides the folder for a while.
void ProjectsPage::choose(const QString& path) {
    m_selectedPath = path;
    render();
}

void ProjectsPage::render() {
    // Tests the unfiltered feed: a search without matches must keep the columns, and with them the
    // search field, on screen instead of the prompt to add a first project.
    const bool anyFolder = !m_models.feed.projects().isEmpty();
    m_noFolders->setVisible(!anyFolder);
    m_columns->setVisible(anyFolder);
    m_clear->setVisible(!m_query.isEmpty());
    // Filtered once and shared, so that the list, the footer count and the detail agree within one
    // pass.
    const QList<ProjectSummary> shown = filteredProjects();
    const std::optional<ProjectSummary> selected = ProjectFilter::selected(shown, m_selectedPath);
    // Counts the folders left by the search: with 12 folders and 3 matches the footer reads "3
    // folders".
    m_footerCount->setText(folderCountText(shown.size()));
    renderList(shown, selected);
    renderDetail(anyFolder ? selected : std::nullopt);
}

void ProjectsPage::renderList(const QList<ProjectSummary>& shown,
                              const std::optional<ProjectSummary>& selected) {
    // Exactly one of these two is visible, and both stretch alike, so the footer stays at the
    // bottom either way.
    m_noMatches->setVisible(shown.isEmpty());
    m_list->setVisible(!shown.isEmpty());
    m_list->setProjects(shown, selected ? selected->path : QString());
}

// Keeps the existing detail widget while the selected path stays the same and only gives it the
// fresh project data. Another path gets a new widget, and no selection hides the column with its
// divider.
void ProjectsPage::renderDetail(const std::optional<ProjectSummary>& selected) {
    m_detailColumn->setVisible(selected.has_value());
    m_detailDivider->setVisible(selected.has_value());
    if (m_detail != nullptr && selected && m_detail->project().path == selected->path) {
        m_detail->setProject(*selected);
        return;
    }
    // The detail's own menu may have led here, so it goes once control is back in the loop.
    if (m_detail != nullptr) {
        // Deletion waits for the event loop, so the old detail is hidden first to keep it from
        // showing beside its successor. Clearing the pointer stops a later render from using the
        // widget that is about to go.
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    if (!selected) {
        return;
    }
    m_detail = new ProjectDetail(m_models, *selected, m_detailColumn);
    m_detailColumn->layout()->addWidget(m_detail);
    // A child made under a parent that is already visible stays hidden until it is shown.
    m_detail->show();
}

} // namespace tolm
