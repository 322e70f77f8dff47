/*
 * Turns an assistant and a project folder into a one-off ".command" script and hands its path to
 * the terminal opener. The program to run and the project folder are checked first, so a refusal
 * for either leaves nothing on disk. Nothing here deletes a script once the terminal has been
 * given it; instead each launch sweeps out the old ones before writing its own. Failures reach the
 * caller as exceptions until `open` returns, and only the log after that.
 */
#include "TolmMac/Connector/TerminalLauncher.h"

#include "Platform/TerminalOpener.h"
#include "TolmCore/AtomicFile.h"
#include "TolmCore/ConnectorPaths.h"
#include "TolmCore/ProjectCatalog.h"
#include "TolmCore/TerminalLaunchScript.h"
#include "TolmMac/Connector/AssistantDetector.h"
#include "TolmMac/Support/Log.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm::TerminalLauncher {

namespace {

// A script has to outlive the terminal's reading of it, so that a second launch soon after the
// first does not delete a file still waiting to be run.
constexpr qint64 scriptLifetimeSeconds = 600;

struct Program {
    QString executable;
    QStringList arguments;
};

// Claude is started through the connector's command, so its entry in `installs` is not consulted;
// the other two need a detected executable. Only codex is given the prompt, which is dropped for
// the others.
Program programFor(AssistantProvider provider, const ConnectorPaths& connector,
                   const AssistantInstalls& installs, const std::optional<QString>& prompt) {
    // Gives nothing both for a provider without an entry and for an entry without an executable,
    // so one test in each case covers both.
    const auto detected = [&]() -> std::optional<QString> {
        const auto install = installs.constFind(provider);
        return install == installs.constEnd() ? std::nullopt : install->executable;
    };
    switch (provider) {
    case AssistantProvider::claude:
        if (!AssistantDetector::isRunnable(connector.command())) {
            throw UserFacingError(
                QStringLiteral("Set up this Mac first. Then Tolm can start Claude for you."));
        }
        return {connector.command(), {QStringLiteral("claude"), QStringLiteral("--new")}};
    case AssistantProvider::codex: {
        const auto executable = detected();
        if (!executable) {
            throw UserFacingError(
                QStringLiteral("Install ChatGPT or the Codex command-line tool, then try again."));
        }
        QStringList arguments;
        if (prompt && !prompt->isEmpty()) {
            // A prompt such as "-v is broken" would be taken for an option; "--" ends the options,
            // so the arguments become "--" and "-v is broken".
            if (prompt->startsWith(u'-')) {
                arguments.append(QStringLiteral("--"));
            }
            arguments.append(*prompt);
        }
        return {*executable, arguments};
    }
    case AssistantProvider::quib: {
        const auto executable = detected();
        if (!executable) {
            throw UserFacingError(QStringLiteral("Install Cursor, then try again."));
        }
        return {*executable, {}};
    }
    }
    // Each case above returns or throws, so this is reached only by a value that none of them
    // names.
    throw UserFacingError(QStringLiteral("Install Cursor, then try again."));
}

// A new owner-only, owner-executable file holding the bytes; nothing when it cannot be made.
bool writeNewScript(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes anything already at this path a failure, so an existing file is never
    // overwritten, and O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int descriptor =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (descriptor < 0) {
        return false;
    }
    // The mode given to `open` is reduced by the process's umask: 0177 would leave 0600, a script
    // that cannot be executed. Setting it again gives the full 0700.
    bool written = ::fchmod(descriptor, 0700) == 0;
    qsizetype offset = 0;
    while (written && offset < bytes.size()) {
        // A write may take only part of the bytes: if 300 of 500 are taken, `offset` becomes 300
        // and the next turn asks for the other 200.
        const ssize_t count = ::write(descriptor, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of zero is treated as a failure too, since trying again without progress could
        // loop forever.
        written = count > 0;
        offset += written ? count : 0;
    }
    // `close` stands first so that it runs even after a failed write; its own failure counts,
    // because a write error may be reported only here.
    written = ::close(descriptor) == 0 && written;
    // A truncated script must not stay behind where it could be run.
    if (!written) {
        ::unlink(native.constData());
    }
    return written;
}

} // namespace

QString launchFolder(const QString& home) {
    return ConnectorPaths::underHome(home, QStringLiteral("Library/Application Support/Tolm for Mac/Launch"));
}

void removeOldScripts(const QString& folder, const QDateTime& now) {
    const QDateTime cutoff = now.addSecs(-scriptLifetimeSeconds);
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        // Something must come before the suffix: "codex-1.command" is a candidate, a file named
        // just ".command" is left alone.
        if (!entry.fileName().endsWith(QStringLiteral(".command")) || entry.fileName() == u".command") {
            continue;
        }
        struct stat status {};
        QDateTime changed; // Unreadable dates count as the most distant past.
        // `lstat` looks at a symbolic link itself, so a link is judged by its own age and not by
        // its target's.
        if (::lstat(QFile::encodeName(entry.filePath()).constData(), &status) == 0) {
            changed = QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, QTimeZone::utc());
        }
        // With `now` at 12:00:00 the cutoff is 11:50:00: a script changed at 11:49:59 goes, one
        // changed at 11:50:00 stays. A failed removal is ignored and the sweep goes on.
        if (!changed.isValid() || changed < cutoff) {
            QFile::remove(entry.filePath());
        }
    }
}

void open(AssistantProvider provider, const QString& folder, const ConnectorPaths& connector,
          const AssistantInstalls& installs, const std::optional<QString>& prompt, TerminalOpener& terminal) {
    const Program program = programFor(provider, connector, installs, prompt);
    if (!QFileInfo(folder).isDir()) {
        throw UserFacingError(QStringLiteral("That folder no longer exists."));
    }
    const QString launch = launchFolder(connector.home());
    // The folder must exist before the script is created in it, as `writeNewScript` makes no
    // folders.
    AtomicFile::createFolders(launch);
    removeOldScripts(launch);

    const QString banner = QStringLiteral("Tolm started ") + AssistantProviders::displayName(provider) +
                           QStringLiteral(" in ") + ProjectCatalog::displayPath(folder, connector.home()) +
                           QStringLiteral(". You can follow and steer it from Tolm on your Mac or phone.");
    const QString script = TerminalLaunchScript::make(folder, program.executable, program.arguments, banner);
    // A fresh UUID gives each launch its own name, which the exclusive creation in
    // `writeNewScript` depends on.
    const QString name = AssistantProviders::rawValue(provider) + u'-' +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".command");
    const QString path = QDir(launch).filePath(name);
    if (!writeNewScript(path, script.toUtf8())) {
        throw UserFacingError(QStringLiteral("Tolm could not prepare the Terminal window."));
    }

    // A terminal that fails before this returns is reported to the caller, who would otherwise tell the user
    // the session is opening; a later failure can only be logged.
    struct Outcome {
        std::mutex lock;
        bool returned = false;
        std::optional<QString> earlyError;
    };
    // Shared with the callback, which may run after this function has returned and its locals are
    // gone.
    auto outcome = std::make_shared<Outcome>();
    terminal.open(path, [outcome](const std::optional<QString>& error) {
        if (!error) {
            return;
        }
        qCCritical(Log::app(), "Terminal launch failed: %s", qUtf8Printable(*error));
        const std::lock_guard lock(outcome->lock);
        if (!outcome->returned) {
            outcome->earlyError = error;
        }
    });
    // The lock settles the order: a failure reported earlier is found in `earlyError` and thrown,
    // and one reported later sees `returned` set and stays in the log.
    const std::lock_guard lock(outcome->lock);
    outcome->returned = true;
    if (outcome->earlyError) {
        throw UserFacingError(*outcome->earlyError);
    }
}

} // namespace tolm::TerminalLauncher
