/*
 * Forwards the projects views' commands to the application model, starting the one that returns a
 * task without awaiting it.
 */
#include "TolmMac/Wiring/AppModelProjectCommands.h"

#include "TolmMac/App/AppModel.h"
#include "TolmMac/Support/DetachedTask.h"

namespace tolm {

AppModelProjectCommands::AppModelProjectCommands(AppModel& model)
    : m_model(model) {}

void AppModelProjectCommands::open(const MacSession& session) {
    // The session is copied into the task, as the caller's reference may end first.
    runDetached(&m_model, [&model = m_model, session] { return model.open(session); });
}

void AppModelProjectCommands::openInTerminal(AssistantProvider provider, const ProjectSummary& project) {
    m_model.openInTerminal(provider, project);
}

void AppModelProjectCommands::addFolders(const QList<QUrl>& folders) {
    m_model.addFolders(folders);
}

void AppModelProjectCommands::removeSavedFolder(const QString& path) {
    m_model.removeSavedFolder(path);
}

// The path is ignored: the notice reads the same for whichever folder is missing.
void AppModelProjectCommands::folderMissing(const QString&) {
    m_model.showNotice(Notice::Tone::warning, noFolderHere);
}

} // namespace tolm
