#pragma once

#include "TolmCore/MacSession.h"
#include "TolmCore/ProjectSummary.h"
#include "TolmMac/UI/Projects/ProjectsViewModels.h"

#include <QHash>
#include <QWidget>

#include <optional>

class QAction;
class QMenu;

namespace tolm {

class ElidedLabel;
class RowListView;
class SecondaryButton;
class SessionListModel;
class ThemedLabel;

// One project folder beside the projects list: its name and path with an actions menu, a button per
// assistant that views its session here or starts a new one in Terminal, a hint while the folder cannot be
// worked in yet, and the folder's sessions, each of which opens on the sessions page.
class ProjectDetail final : public QWidget {
    Q_OBJECT

public:
    ProjectDetail(const ProjectsViewModels& models, const ProjectSummary& project, QWidget* parent = nullptr);

    const ProjectSummary& project() const { return m_project; }
    // The same folder with fresh sessions or saved state.
    void setProject(const ProjectSummary& project);

    // Busy sessions first, then selectable ones, then by title as Finder orders names; ties keep their order.
    static QList<MacSession> sortedSessions(const QList<MacSession>& sessions);
    // The hint under the assistant buttons, or nothing.
    static std::optional<QString> hint(bool linkConnected, const ProjectSummary& project);
    static QString assistantLabel(bool viewing, AssistantProvider provider);

    QList<MacSession> sessions() const { return sortedSessions(m_project.sessions); }
    QMenu* actionsMenu() const { return m_menu; }

    static inline const QString showInFinder = QStringLiteral("Show in Finder");
    static inline const QString removeFromTolm = QStringLiteral("Remove from Tolm");

private:
    void render();
    void assistantClicked(AssistantProvider provider);
    void showFolder();

    ProjectsViewModels m_models;
    ProjectSummary m_project;
    ThemedLabel* m_name;
    ElidedLabel* m_path;
    QMenu* m_menu;
    QAction* m_remove;
    QHash<AssistantProvider, SecondaryButton*> m_assistants;
    ThemedLabel* m_hint;
    ThemedLabel* m_count;
    ThemedLabel* m_empty;
    SessionListModel* m_sessionRows;
    RowListView* m_list;
};

} // namespace tolm
