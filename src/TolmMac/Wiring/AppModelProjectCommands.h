/*
 * Declares the commands as a plain class without signals, so results are seen through the model
 * and not here.
 */
#pragma once

#include "TolmMac/UI/Projects/ProjectCommands.h"

namespace tolm {

class AppModel;

// The projects views' commands, carried out by the application model.
class AppModelProjectCommands final : public ProjectCommands {
public:
    explicit AppModelProjectCommands(AppModel& model);

    void open(const MacSession& session) override;
    void openInTerminal(AssistantProvider provider, const ProjectSummary& project) override;
    void addFolders(const QList<QUrl>& folders) override;
    void removeSavedFolder(const QString& path) override;
    void folderMissing(const QString& path) override;

    // Inline, so the whole program shares one string and no source file has to define it;
    // folderMissing() shows it as a warning.
    static inline const QString noFolderHere = QStringLiteral("There is no folder at this path on this Mac.");

private:
    AppModel& m_model;
};

} // namespace tolm
