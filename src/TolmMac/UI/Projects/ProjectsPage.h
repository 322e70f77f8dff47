#pragma once

#include "TolmCore/ProjectSummary.h"
#include "TolmMac/UI/Projects/ProjectsViewModels.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace tolm {

class EmptyState;
class ProjectDetail;
class ProjectList;
class SymbolButton;
class ThemedLabel;

// The folders the assistants work in on this Mac, found by a search over their full paths and split into
// running and other folders, with the chosen folder's detail beside the list. The search text and the
// chosen folder are the page's own and start afresh with it.
class ProjectsPage final : public QWidget {
    Q_OBJECT

public:
    explicit ProjectsPage(const ProjectsViewModels& models, QWidget* parent = nullptr);

    QList<ProjectSummary> filteredProjects() const;
    // The folder the detail shows: the chosen one while it is shown, else the first one shown.
    std::optional<ProjectSummary> selectedProject() const;
    const std::optional<QString>& selectedPath() const { return m_selectedPath; }
    // Asks for folders and saves the chosen ones; a cancelled chooser changes nothing.
    void addFolders();

    // "1 folder", "0 folders".
    static QString folderCountText(qsizetype count);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderList(const QList<ProjectSummary>& shown, const std::optional<ProjectSummary>& selected);
    void renderDetail(const std::optional<ProjectSummary>& selected);
    void choose(const QString& path);

    ProjectsViewModels m_models;
    QString m_query;
    std::optional<QString> m_selectedPath;
    bool m_shownOnce = false;

    EmptyState* m_noFolders;
    QWidget* m_columns;
    QLineEdit* m_search;
    SymbolButton* m_clear;
    EmptyState* m_noMatches;
    ProjectList* m_list;
    ThemedLabel* m_footerCount;
    QWidget* m_detailColumn;
    QWidget* m_detailDivider;
    ProjectDetail* m_detail = nullptr;
};

} // namespace tolm
