#pragma once

#include "TolmMac/Connector/AssistantInstall.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace tolm {

class ApplicationLocator;

// Finds the assistants' command-line tools and desktop applications. Looks only at the file system and
// the application locator, never runs anything, and reports every problem by finding nothing.
namespace AssistantDetector {

AssistantInstalls detect(const QString& home, const ApplicationLocator& applications);
// The folders searched for command-line tools, in search order.
QStringList searchFolders(const QString& home);
// The installed desktop applications of the assistant, in the order of its bundle identifiers.
QStringList desktopApps(AssistantProvider provider, const ApplicationLocator& applications);
bool isRunnable(const QString& path);
std::optional<QString> codexInApp(const QString& appBundle);
// The program of the newest build that the Claude app downloaded and marked as checked.
std::optional<QString> newestClaudeCode(const QString& buildsFolder);
// The tool's path and the name of the application it came from.
std::optional<std::pair<QString, QString>> bundledTool(AssistantProvider provider, const QStringList& apps,
                                                       const QString& home);
// Whether a path read from an application's package file may be joined to the package folder.
bool isPlainRelativePath(const QString& path);

} // namespace AssistantDetector

} // namespace tolm
