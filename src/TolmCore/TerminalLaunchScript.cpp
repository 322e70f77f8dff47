/*
 * Builds the text of a login zsh script line by line, quoting each value from the caller before it
 * is joined in.
 */
#include "TolmCore/TerminalLaunchScript.h"

#include "TolmCore/ShellQuote.h"

namespace tolm::TerminalLaunchScript {

QString make(const QString& folder, const QString& executable, const QStringList& arguments,
             const QString& banner) {
    QStringList command{ShellQuote::word(executable)};
    for (const QString& argument : arguments) {
        command.append(ShellQuote::word(argument));
    }
    // The `--` keeps a folder named like `-x` from being read as an option, and a failed cd exits
    // so that the program never starts in another folder.
    const QStringList lines{
        QStringLiteral("#!/bin/zsh -l"),
        QStringLiteral("# Opened by Tolm for Mac. It runs one assistant session in the folder below."),
        QStringLiteral("clear"),
        QStringLiteral("printf '%s\\n\\n' ") + ShellQuote::word(banner),
        QStringLiteral("cd -- ") + ShellQuote::word(folder) +
            QStringLiteral(" || { printf 'The folder could not be opened.\\n'; exit 1; }"),
        command.join(u' '),
    };
    return lines.join(u'\n') + u'\n';
}

} // namespace tolm::TerminalLaunchScript
