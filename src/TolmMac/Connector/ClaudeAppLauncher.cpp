#include "TolmMac/Connector/ClaudeAppLauncher.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace tolm::ClaudeAppLauncher {

namespace {

[[noreturn]] void fail(int error, const QString& what) {
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

// Creates the folder and its missing parents, each new one owner-only; existing folders keep their mode.
void createFolders(const QString& folder) {
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    const QStringList components = absolute.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString& component : components) {
        path += u'/' + component;
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) == 0) {
            if (::chmod(native.constData(), 0700) != 0) {
                fail(errno, QStringLiteral("chmod ") + path);
            }
            continue;
        }
        const int error = errno;
        struct stat status {};
        if (error != EEXIST || ::stat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            fail(error == EEXIST ? ENOTDIR : error, QStringLiteral("mkdir ") + path);
        }
    }
}

QString quotedWord(const QString& word) {
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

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
    createFolders(folder);
    const QString launcher = QDir(QDir(folder).absolutePath()).filePath(QStringLiteral("claude"));
    const QByteArray bytes = text(QDir(downloads).absolutePath());

    QFile current(launcher);
    // Read one byte more than the new text, so a longer file never matches and is never read whole.
    const bool unchanged = current.open(QIODevice::ReadOnly) && current.read(bytes.size() + 1) == bytes;
    current.close();
    if (!unchanged) {
        QSaveFile file(launcher);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            fail(EIO, QStringLiteral("write ") + launcher + QStringLiteral(": ") + file.errorString());
        }
    }
    if (::chmod(QFile::encodeName(launcher).constData(), 0700) != 0) {
        fail(errno, QStringLiteral("chmod ") + launcher);
    }
    return launcher;
}

} // namespace tolm::ClaudeAppLauncher
