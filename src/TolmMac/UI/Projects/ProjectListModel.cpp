/*
 * Turns the shown projects into a flat list of headers and folders, split by whether a folder is
 * busy, and hands it to the keyed base model. Keys depend on the section or the path and not on
 * the content, so a changed count or title is still the same row.
 */
#include "TolmMac/UI/Projects/ProjectListModel.h"

namespace tolm {

namespace {

ProjectListEntry section(const QString& key, const QString& title, bool first) {
    return ProjectListEntry{
        QStringLiteral("section:") + key, ProjectListEntry::Kind::section, title, {}, false, first};
}

} // namespace

void ProjectListModel::setProjects(const QList<ProjectSummary>& shown, const QString& selectedPath) {
    QList<ProjectSummary> running;
    QList<ProjectSummary> idle;
    // The given order is kept within each group.
    for (const ProjectSummary& project : shown) {
        (project.busy() ? running : idle).append(project);
    }
    QList<ProjectListEntry> entries;
    const auto addSection = [&](const QString& key, const QString& title,
                                const QList<ProjectSummary>& projects) {
        // entries is still empty only for the first section added, which is how that header gets
        // its firstSection mark.
        entries.append(section(key, title, entries.isEmpty()));
        for (const ProjectSummary& project : projects) {
            entries.append(ProjectListEntry{QStringLiteral("project:") + project.path,
                                            ProjectListEntry::Kind::project,
                                            {},
                                            project,
                                            project.path == selectedPath,
                                            false});
        }
    };
    // An empty group gets no header. Two running and three idle folders give seven rows: "Running
    // · 2", two folders, "Other folders", three folders. With none running, the three follow a
    // header that says just "Folders".
    if (!running.isEmpty()) {
        addSection(QStringLiteral("running"), runningSectionTitle(running.size()), running);
    }
    if (!idle.isEmpty()) {
        addSection(QStringLiteral("other"),
                   running.isEmpty() ? QStringLiteral("Folders") : QStringLiteral("Other folders"), idle);
    }
    setRows(entries);
}

QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
    const ProjectListEntry* entry = rowAt(index.row());
    if (entry == nullptr || role != Qt::DisplayRole) {
        return {};
    }
    return entry->kind == ProjectListEntry::Kind::section ? entry->title : entry->project.name();
}

// The count is of folders with a busy session, not of the sessions.
QString ProjectListModel::runningSectionTitle(qsizetype count) {
    return QStringLiteral("Running \u00B7 %1").arg(count);
}

} // namespace tolm
