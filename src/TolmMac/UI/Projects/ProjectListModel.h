#pragma once

#include "TolmCore/ProjectSummary.h"
#include "TolmMac/UI/Components/KeyedListModel.h"

#include <QList>
#include <QString>

namespace tolm {

struct ProjectListEntry {
    enum class Kind { section, project };

    QString key;
    Kind kind = Kind::project;
    // The section's title; empty for a folder.
    QString title;
    ProjectSummary project;
    bool selected = false;
    bool firstSection = false;

    friend bool operator==(const ProjectListEntry&, const ProjectListEntry&) = default;
};

// The projects list as rows: the running folders under their count, then the other folders.
class ProjectListModel final : public KeyedListModel<ProjectListEntry> {
    Q_OBJECT

public:
    using KeyedListModel::KeyedListModel;

    void setProjects(const QList<ProjectSummary>& shown, const QString& selectedPath);
    QVariant data(const QModelIndex& index, int role) const override;

    static QString runningSectionTitle(qsizetype count);
};

} // namespace tolm
