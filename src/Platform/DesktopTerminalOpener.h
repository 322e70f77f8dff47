#pragma once

#include "Platform/TerminalOpener.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace tolm {

// Hands the script to the desktop's terminal emulator as one argument: the Debian alternative
// "x-terminal-emulator" when present, else the first of a few common emulators.
class DesktopTerminalOpener : public TerminalOpener {
public:
    struct Emulator {
        QString program;
        // Put before the script's path, which follows as its own argument.
        QStringList arguments;
    };

    DesktopTerminalOpener();
    DesktopTerminalOpener(QList<Emulator> emulators, QProcessEnvironment environment);

    void open(const QString& scriptPath, Completion completion) override;

    // The variables of the given environment that a terminal window needs to reach the desktop.
    static QProcessEnvironment desktopEnvironment(const QProcessEnvironment& from);

private:
    QList<Emulator> m_emulators;
    QProcessEnvironment m_environment;
};

} // namespace tolm
