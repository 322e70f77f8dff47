#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/ProjectSummary.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace tolm {

// What the projects views ask of the application. Each call returns at once; failures come back as the
// application's notice.
class ProjectCommands {
public:
    virtual ~ProjectCommands() = default;

    // Shows the session on the sessions page.
    virtual void open(const MacSession& session) = 0;
    // Starts a new session of the assistant in Terminal, in the project's folder.
    virtual void openInTerminal(AssistantProvider provider, const ProjectSummary& project) = 0;
    // Saves the folders; unusable and already saved ones are dropped.
    virtual void addFolders(const QList<QUrl>& folders) = 0;
    virtual void removeSavedFolder(const QString& path) = 0;
    // Tells the user that the path names no folder on this Mac, so there was nothing to show.
    virtual void folderMissing(const QString& path) = 0;
};

} // namespace tolm
