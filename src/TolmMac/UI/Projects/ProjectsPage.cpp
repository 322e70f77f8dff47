#include "TolmMac/UI/Projects/ProjectsPage.h"

#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/EmptyState.h"
#include "TolmMac/UI/Components/PageHeader.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SearchField.h"
#include "TolmMac/UI/Components/SymbolButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"
#include "TolmMac/UI/Components/TintedPanel.h"
#include "TolmMac/UI/Projects/FolderChooser.h"
#include "TolmMac/UI/Projects/ProjectCommands.h"
#include "TolmMac/UI/Projects/ProjectDetail.h"
#include "TolmMac/UI/Projects/ProjectFilter.h"
#include "TolmMac/UI/Projects/ProjectListRow.h"
#include "TolmMac/UI/Projects/ProjectsFeed.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr int detailWidth = 330;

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
    m_list = new QScrollArea(listColumn);
    m_list->setObjectName(QStringLiteral("projects.list"));
    m_list->setAccessibleName(QStringLiteral("Folders"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    ThinScrollBars::apply(m_list);
    auto* rows = new QWidget;
    m_listLayout = new QVBoxLayout(rows);
    m_listLayout->setContentsMargins(12, 0, 12, 8);
    m_listLayout->setSpacing(2);
    m_list->setWidget(rows);
    // Set after setWidget, which turns the fill on: the panel behind shows through in either appearance.
    rows->setAutoFillBackground(false);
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

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        render();
    });
    connect(m_clear, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    connect(&m_models.feed, &ProjectsFeed::projectsChanged, this, &ProjectsPage::render);
    render();
}

QList<ProjectSummary> ProjectsPage::filteredProjects() const {
    return ProjectFilter::filtered(m_models.feed.projects(), m_query);
}

std::optional<ProjectSummary> ProjectsPage::selectedProject() const {
    return ProjectFilter::selected(filteredProjects(), m_selectedPath);
}

QString ProjectsPage::folderCountText(qsizetype count) {
    return QStringLiteral("%1 folder%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString ProjectsPage::runningSectionTitle(qsizetype count) {
    return QStringLiteral("Running \u00B7 %1").arg(count);
}

void ProjectsPage::addFolders() {
    const QList<QUrl> chosen = m_models.chooser.chooseFolders(this);
    if (!chosen.isEmpty()) {
        m_models.commands.addFolders(chosen);
    }
}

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

void ProjectsPage::choose(const QString& path) {
    m_selectedPath = path;
    render();
}

void ProjectsPage::step(ProjectListRow* from, int direction) {
    const qsizetype index = m_rows.indexOf(from);
    const qsizetype target = index + direction;
    if (index < 0 || target < 0 || target >= m_rows.size()) {
        return;
    }
    const QString path = m_rows.at(target)->project().path;
    choose(path);
    for (ProjectListRow* row : std::as_const(m_rows)) {
        if (row->project().path == path) {
            row->setFocus(Qt::TabFocusReason);
            m_list->ensureWidgetVisible(row);
        }
    }
}

void ProjectsPage::render() {
    const bool anyFolder = !m_models.feed.projects().isEmpty();
    m_noFolders->setVisible(!anyFolder);
    m_columns->setVisible(anyFolder);
    m_clear->setVisible(!m_query.isEmpty());
    const QList<ProjectSummary> shown = filteredProjects();
    const std::optional<ProjectSummary> selected = ProjectFilter::selected(shown, m_selectedPath);
    m_footerCount->setText(folderCountText(shown.size()));
    renderList(shown, selected);
    renderDetail(anyFolder ? selected : std::nullopt);
}

void ProjectsPage::renderList(const QList<ProjectSummary>& shown,
                              const std::optional<ProjectSummary>& selected) {
    m_noMatches->setVisible(shown.isEmpty());
    m_list->setVisible(!shown.isEmpty());
    const bool listHadFocus = m_list->isAncestorOf(QApplication::focusWidget());
    const QString focusedPath =
        listHadFocus ? QApplication::focusWidget()->property("path").toString() : QString();
    // A row may be the sender of the click that got here, so old rows go once control is back in the loop.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
    QList<ProjectSummary> running;
    QList<ProjectSummary> idle;
    for (const ProjectSummary& project : shown) {
        (project.busy() ? running : idle).append(project);
    }
    const QString selectedPath = selected ? selected->path : QString();
    if (!running.isEmpty()) {
        addSection(runningSectionTitle(running.size()), running, selectedPath);
    }
    if (!idle.isEmpty()) {
        addSection(running.isEmpty() ? QStringLiteral("Folders") : QStringLiteral("Other folders"), idle,
                   selectedPath);
    }
    m_listLayout->addStretch(1);
    for (ProjectListRow* row : std::as_const(m_rows)) {
        if (listHadFocus && row->project().path == focusedPath) {
            row->setFocus();
        }
    }
}

void ProjectsPage::addSection(const QString& title, const QList<ProjectSummary>& projects,
                              const QString& selectedPath) {
    QWidget* rows = m_listLayout->parentWidget();
    auto* header = new ThemedLabel(title, 11.5, Theme::Name::secondary, QFont::DemiBold, rows);
    header->setObjectName(QStringLiteral("projects.section"));
    header->setContentsMargins(10, m_rows.isEmpty() ? 2 : 14, 10, 4);
    m_listLayout->addWidget(header);
    header->show();
    for (const ProjectSummary& project : projects) {
        auto* row = new ProjectListRow(project, m_models.home, rows);
        row->setSelected(project.path == selectedPath);
        connect(row, &QAbstractButton::clicked, this, [this, path = project.path] { choose(path); });
        connect(row, &ProjectListRow::stepped, this, [this, row](int direction) { step(row, direction); });
        m_listLayout->addWidget(row);
        row->show();
        m_rows.append(row);
    }
}

void ProjectsPage::renderDetail(const std::optional<ProjectSummary>& selected) {
    m_detailColumn->setVisible(selected.has_value());
    m_detailDivider->setVisible(selected.has_value());
    if (m_detail != nullptr && selected && m_detail->project().path == selected->path) {
        m_detail->setProject(*selected);
        return;
    }
    // The detail's own menu may have led here, so it goes once control is back in the loop.
    if (m_detail != nullptr) {
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    if (!selected) {
        return;
    }
    m_detail = new ProjectDetail(m_models, *selected, m_detailColumn);
    m_detailColumn->layout()->addWidget(m_detail);
    m_detail->show();
}

} // namespace tolm
