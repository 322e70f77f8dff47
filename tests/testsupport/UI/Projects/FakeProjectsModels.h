/*
 * Supplies what the projects views depend on without real folders, dialogs or terminals. Data
 * reaches the views through the feed's setters and signals; what the views ask for ends up in the
 * lists of the commands, the chooser and the opener. The struct at the end owns one of each and
 * bundles them for the views.
 */
#pragma once

#include "TolmMac/UI/Components/FolderOpener.h"
#include "TolmMac/UI/Projects/FolderChooser.h"
#include "TolmMac/UI/Projects/ProjectCommands.h"
#include "TolmMac/UI/Projects/ProjectsFeed.h"
#include "TolmMac/UI/Projects/ProjectsViewModels.h"

#include <QStringList>

#include <utility>

namespace tolm {

// The projects views' feed, set by hand; setters notify only when the value changed.
class FakeProjectsFeed final : public ProjectsFeed {
    Q_OBJECT

public:
    QList<ProjectSummary> projects() const override { return m_projects; }
    bool linkConnected() const override { return m_linkConnected; }
    MacSnapshot snapshot() const override { return m_snapshot; }

    void setProjects(const QList<ProjectSummary>& projects);
    void setLinkConnected(bool connected);
    void setSnapshot(const MacSnapshot& snapshot);

private:
    QList<ProjectSummary> m_projects;
    bool m_linkConnected = true;
    MacSnapshot m_snapshot;
};

// Keeps the arguments of each command in call order, one list per command. Nothing flows back to
// the feed: removing a folder here leaves projects() unchanged.
class RecordingProjectCommands final : public ProjectCommands {
public:
    void open(const MacSession& session) override { opened.append(session); }
    void openInTerminal(AssistantProvider provider, const ProjectSummary& project) override {
        // Of the project only the path is kept, which is what a test compares.
        terminals.append({provider, project.path});
    }
    // One entry per call, not per folder: adding two folders and then one gives two entries, of
    // sizes 2 and 1.
    void addFolders(const QList<QUrl>& folders) override { added.append(folders); }
    void removeSavedFolder(const QString& path) override { removed.append(path); }
    void folderMissing(const QString& path) override { missing.append(path); }

    QList<MacSession> opened;
    QList<std::pair<AssistantProvider, QString>> terminals;
    QList<QList<QUrl>> added;
    QStringList removed;
    QStringList missing;
};

// Answers every request with `answer` (empty: the user cancelled) and counts the requests.
class FakeFolderChooser final : public FolderChooser {
public:
    QList<QUrl> chooseFolders(QWidget*) override {
        ++requests;
        return answer;
    }

    QList<QUrl> answer;
    int requests = 0;
};

// Records the folders asked for and answers with `opens`.
class ScriptedFolderOpener final : public FolderOpener {
public:
    bool showFolder(const QString& path) override {
        shown.append(path);
        return opens;
    }

    QStringList shown;
    bool opens = true;
};

struct FakeProjectsModels {
    FakeProjectsFeed feed;
    RecordingProjectCommands commands;
    FakeFolderChooser chooser;
    ScriptedFolderOpener folders;
    QString home = QStringLiteral("/Users/ada");

    // The feed is a QObject and cannot be copied, so the bundle refers to the member here; this
    // struct must outlive the views that use it.
    ProjectsViewModels models() { return ProjectsViewModels{feed, commands, chooser, folders, home}; }
};

} // namespace tolm
