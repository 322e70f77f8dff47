#pragma once

#include "TolmCore/ProjectSummary.h"
#include "TolmMac/UI/Components/HoverRow.h"

#include <QString>

namespace tolm {

class ElidedLabel;
class ThemedLabel;

// One folder of the projects list: its name, its path as shown, and how many of its sessions run. A click,
// Space or Return chooses it; the chosen folder is drawn selected; the arrow keys step to the next row.
class ProjectListRow final : public HoverRow {
    Q_OBJECT

public:
    ProjectListRow(const ProjectSummary& project, const QString& home, QWidget* parent = nullptr);

    const ProjectSummary& project() const { return m_project; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // "3 running": the folder's busy sessions; nothing when none is busy.
    static QString runningText(const ProjectSummary& project);
    // "1 session", "2 sessions", "0 sessions".
    static QString sessionsText(const ProjectSummary& project);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The arrow keys ask for the row above (-1) or below (+1).
    void stepped(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ProjectSummary m_project;
    bool m_selected = false;
};

} // namespace tolm
