#pragma once

#include <QString>
#include <QStringList>

namespace tolm::TerminalLaunchScript {

// The one-off zsh script that prints the banner, enters the folder and runs the program with its
// arguments. Every word is quoted; the banner is printed literally, never used as a format.
QString make(const QString& folder, const QString& executable, const QStringList& arguments,
             const QString& banner);

} // namespace tolm::TerminalLaunchScript
