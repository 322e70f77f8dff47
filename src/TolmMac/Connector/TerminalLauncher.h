#pragma once

#include "TolmMac/Connector/AssistantInstall.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tolm {

class ConnectorPaths;
class TerminalOpener;

// Starts one assistant session in a project folder in a new terminal window, through a one-off script
// written to the application's Launch folder.
namespace TerminalLauncher {

// Returns once the terminal has been asked to run the script. Throws `UserFacingError` with a sentence
// for the user, or std::system_error when the Launch folder cannot be made. A terminal that fails after
// the return is only logged.
void open(AssistantProvider provider, const QString& folder, const ConnectorPaths& connector,
          const AssistantInstalls& installs, const std::optional<QString>& prompt, TerminalOpener& terminal);

// "Tolm for Mac/Launch" in the Application Support folder of the home folder.
QString launchFolder(const QString& home);

// Deletes the ".command" files of the folder last changed more than ten minutes before `now`; never fails.
void removeOldScripts(const QString& folder, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace TerminalLauncher

} // namespace tolm
