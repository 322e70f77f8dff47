/*
 * Builds a small shell script that finds and runs a Claude Code build at the time it is started,
 * and keeps that script on disk. install() renders the script through text(), compares it with the
 * file already there and replaces the file only when the bytes differ. Callers get a path that
 * stays the same while the versioned folders behind it change.
 */
#include "TolmMac/Connector/ClaudeAppLauncher.h"

#include "TolmCore/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace tolm::ClaudeAppLauncher {

namespace {

// Makes one shell word of any path: a quote inside closes the word, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
QString quotedWord(const QString& word) {
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

// The script takes folder names of two to four numbers and sorts each part as a number, newest
// first, so 2.10.0 comes before 2.9.5. A build without its marker file or an executable program is
// passed over for the next one.
QByteArray text(const QString& downloads) {
    const QString lines[] = {
        QStringLiteral("#!/bin/sh"),
        QStringLiteral(
            "# Written by Tolm for Mac. Starts the newest Claude Code that the Claude app downloaded and "
            "checked."),
        QStringLiteral("set -eu"),
        QStringLiteral("root=") + quotedWord(downloads),
        QStringLiteral("for version in $(ls -1 \"$root\" 2>/dev/null | grep -E '^[0-9]+([.][0-9]+){1,3}$' | "
                       "sort -t. -k1,1nr -k2,2nr -k3,3nr -k4,4nr); do"),
        QStringLiteral("  for build in \"$root/$version\"/*/; do"),
        QStringLiteral(
            "    if [ -f \"${build}.verified\" ] && [ -x \"${build}claude.app/Contents/MacOS/claude\" ]; "
            "then"),
        QStringLiteral("      exec \"${build}claude.app/Contents/MacOS/claude\" \"$@\""),
        QStringLiteral("    fi"),
        QStringLiteral("  done"),
        QStringLiteral("done"),
        QStringLiteral(
            "echo \"Tolm could not find Claude Code from the Claude app. Open the Claude app once, or "
            "install Claude Code.\" >&2"),
        QStringLiteral("exit 127"),
    };
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8() + '\n';
    }
    return bytes;
}

QString install(const QString& downloads, const QString& folder) {
    AtomicFile::createFolders(QDir(folder).absolutePath());
    const QString launcher = QDir(QDir(folder).absolutePath()).filePath(QStringLiteral("claude"));
    const QByteArray bytes = text(QDir(downloads).absolutePath());

    QFile current(launcher);
    // Read one byte more than the new text, so a longer file never matches and is never read whole.
    const bool unchanged = current.open(QIODevice::ReadOnly) && current.read(bytes.size() + 1) == bytes;
    current.close();
    if (!unchanged) {
        AtomicFile::write(launcher, bytes);
    }
    // Runs for an unchanged file too, so a launcher that lost its execute permission gets it back.
    if (::chmod(QFile::encodeName(launcher).constData(), 0700) != 0) {
        throw std::system_error(errno, std::generic_category(),
                                "chmod " + QFile::encodeName(launcher).toStdString());
    }
    return launcher;
}

} // namespace tolm::ClaudeAppLauncher
