/*
 * Runs a script in a terminal window by starting the first listed emulator that exists and is
 * executable. The emulator is detached and receives the stored environment instead of this
 * process's own. open() calls the completion once, before it returns: with nothing after a
 * successful start, else with a message. Success means that the emulator started, not that the
 * script has run or finished.
 */
#include "Platform/DesktopTerminalOpener.h"

#include <QFileInfo>
#include <QProcess>

namespace tolm {

namespace {

// Each emulator has its own option for "the rest is the command", so a new entry needs the
// matching one. The paths are absolute, so PATH plays no part in the choice.
QList<DesktopTerminalOpener::Emulator> defaultEmulators() {
    return {
        {QStringLiteral("/usr/bin/x-terminal-emulator"), {QStringLiteral("-e")}},
        {QStringLiteral("/usr/bin/gnome-terminal"), {QStringLiteral("--")}},
        {QStringLiteral("/usr/bin/konsole"), {QStringLiteral("-e")}},
        {QStringLiteral("/usr/bin/xfce4-terminal"), {QStringLiteral("-x")}},
        {QStringLiteral("/usr/bin/xterm"), {QStringLiteral("-e")}},
    };
}

} // namespace

DesktopTerminalOpener::DesktopTerminalOpener()
    : DesktopTerminalOpener(defaultEmulators(),
                            desktopEnvironment(QProcessEnvironment::systemEnvironment())) {}

DesktopTerminalOpener::DesktopTerminalOpener(QList<Emulator> emulators, QProcessEnvironment environment)
    : m_emulators(std::move(emulators))
    , m_environment(std::move(environment)) {}

QProcessEnvironment DesktopTerminalOpener::desktopEnvironment(const QProcessEnvironment& from) {
    // This is an allowlist: a variable not named here does not reach the child, even when the
    // desktop session sets it.
    static const QStringList names = {
        QStringLiteral("HOME"),
        QStringLiteral("USER"),
        QStringLiteral("LOGNAME"),
        QStringLiteral("SHELL"),
        QStringLiteral("PATH"),
        QStringLiteral("LANG"),
        QStringLiteral("LC_ALL"),
        QStringLiteral("LC_CTYPE"),
        QStringLiteral("TMPDIR"),
        QStringLiteral("DISPLAY"),
        QStringLiteral("WAYLAND_DISPLAY"),
        QStringLiteral("XAUTHORITY"),
        QStringLiteral("XDG_RUNTIME_DIR"),
        QStringLiteral("XDG_SESSION_TYPE"),
        QStringLiteral("XDG_CURRENT_DESKTOP"),
        QStringLiteral("XDG_DATA_DIRS"),
        QStringLiteral("XDG_CONFIG_DIRS"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
    };
    QProcessEnvironment environment;
    for (const QString& name : names) {
        // A variable that is unset stays unset; inserting it regardless would make it present but
        // empty.
        if (from.contains(name)) {
            environment.insert(name, from.value(name));
        }
    }
    return environment;
}

void DesktopTerminalOpener::open(const QString& scriptPath, Completion completion) {
    for (const Emulator& emulator : m_emulators) {
        // QFileInfo follows symbolic links, so an alternative such as x-terminal-emulator is
        // judged by the program it points to.
        const QFileInfo program(emulator.program);
        if (!program.isFile() || !program.isExecutable()) {
            continue;
        }
        QProcess process;
        process.setProgram(emulator.program);
        // QProcess uses no shell here, so a path like "/tmp/my setup.sh" reaches xterm as the
        // single argument after "-e".
        process.setArguments(emulator.arguments + QStringList{scriptPath});
        process.setProcessEnvironment(m_environment);
        // The child starts in the script's folder while the path is passed on as given, so callers
        // need to supply an absolute path.
        process.setWorkingDirectory(QFileInfo(scriptPath).absolutePath());
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // A failed start is reported at once; the remaining emulators are tried only when a
        // program is missing or not executable.
        if (process.startDetached()) {
            completion(std::nullopt);
        } else {
            completion(QStringLiteral("The terminal could not be started."));
        }
        return;
    }
    completion(QStringLiteral("No terminal application was found."));
}

} // namespace tolm
