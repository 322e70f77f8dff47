#pragma once

#include <QDir>
#include <QString>

namespace tolm {

class FolderChooser;
class FolderOpener;
class ProjectCommands;
class ProjectsFeed;

// The narrow models the projects views are built over; each outlives the views.
struct ProjectsViewModels {
    ProjectsFeed& feed;
    ProjectCommands& commands;
    FolderChooser& chooser;
    FolderOpener& folders;
    // The user's home folder, shown as "~" in paths.
    QString home = QDir::homePath();
};

} // namespace tolm
