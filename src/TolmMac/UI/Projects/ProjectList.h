#pragma once

#include "TolmCore/ProjectSummary.h"
#include "TolmMac/UI/Projects/ProjectListModel.h"

#include <QList>
#include <QScrollArea>
#include <QString>

class QVBoxLayout;

namespace tolm {

class ProjectListRow;

// The scrolling list of folders under their section titles. It keeps one widget per row of its keyed model
// and redoes only the rows the model reports changed, so the other rows keep their widgets, focus and hover.
class ProjectList final : public QScrollArea {
    Q_OBJECT

public:
    explicit ProjectList(QString home, QWidget* parent = nullptr);

    void setProjects(const QList<ProjectSummary>& shown, const QString& selectedPath);
    const ProjectListModel& model() const { return m_model; }
    // The widget of each model row, in the model's order.
    const QList<QWidget*>& rowWidgets() const { return m_widgets; }

Q_SIGNALS:
    void chosen(const QString& path);

private:
    QWidget* makeWidget(const ProjectListEntry& entry);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void moveRows(int first, int last, int destination);
    void updateRow(int row);
    void stackInPlace(int row);
    // The keyboard goes from row to row in the order they show.
    void chainFocus();
    void step(ProjectListRow* from, int direction);
    ProjectListRow* rowFor(const QString& path) const;

    QString m_home;
    ProjectListModel m_model;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_widgets;
};

} // namespace tolm
