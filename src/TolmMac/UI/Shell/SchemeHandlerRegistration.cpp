/*
 * Builds a desktop entry for one executable, writes it into the user's applications folder and,
 * after a fresh write, asks the desktop to use it for the scheme. ensureRegistered finds the
 * folder and the running executable and passes both to install, which gets the text from contents
 * and compares it with the file on disk. No state is kept between calls: the file itself tells
 * whether there is work to do.
 */
#include "TolmMac/UI/Shell/SchemeHandlerRegistration.h"

#include "Platform/XdgAutostartEntry.h"
#include "TolmCore/AtomicFile.h"
#include "TolmMac/Support/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <system_error>

namespace tolm {

// The autostart entry is built only to have the path checked; its text is dropped and a refusal is
// passed on as nullopt.
std::optional<QString> SchemeHandlerRegistration::contents(const QString& executable) {
    // The autostart entry's rules for a safe "Exec" value hold here too.
    const std::optional<QString> base = XdgAutostartEntry::contents(
        XdgAutostartEntry::Entry{entryIdentifier, QStringLiteral("Tolm"), executable});
    if (!base) {
        return std::nullopt;
    }
    // Both values go in with one arg call, so a "%2" inside the path is not taken for a
    // placeholder. "%u" has no digit, so arg leaves it for the desktop, which puts the opened
    // address there.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tolm\n"
                          "Comment=Your coding assistants, from your phone and your desk\n"
                          "Exec=%1 %u\n"
                          "Terminal=false\n"
                          "Categories=Development;\n"
                          "MimeType=%2;\n"
                          "StartupWMClass=TolmMac\n")
        .arg(XdgAutostartEntry::execArgument(executable), mimeType);
}

QString SchemeHandlerRegistration::applicationsFolder(const std::optional<QString>& xdgDataHome,
                                                      const QString& home) {
    // An unset or relative value falls back to the home folder: "/data" gives
    // "/data/applications", while "data" with home "/home/u" gives
    // "/home/u/.local/share/applications".
    const QString data = xdgDataHome && QDir::isAbsolutePath(*xdgDataHome)
                             ? *xdgDataHome
                             : QDir(home).filePath(QStringLiteral(".local/share"));
    return QDir(data).filePath(QStringLiteral("applications"));
}

SchemeHandlerRegistration::Outcome SchemeHandlerRegistration::install(const QString& folder,
                                                                      const QString& executable) {
    const std::optional<QString> text = contents(executable);
    if (!text) {
        return Outcome::failed;
    }
    const QString path = QDir(folder).filePath(entryIdentifier + QStringLiteral(".desktop"));
    QFile current(path);
    // A missing or unreadable file counts as different and is written. The read is capped, yet a
    // file longer than the text still yields more bytes than it and so compares unequal.
    if (current.open(QIODevice::ReadOnly) && current.read(64 * 1024) == text->toUtf8()) {
        return Outcome::unchanged;
    }
    try {
        AtomicFile::createFolders(folder);
        AtomicFile::write(path, text->toUtf8());
    } catch (const std::system_error&) {
        qCWarning(Log::app(), "could not write the desktop entry");
        return Outcome::failed;
    }
    return Outcome::written;
}

bool SchemeHandlerRegistration::ensureRegistered() {
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const Outcome outcome = install(
        applicationsFolder(dataHome.isEmpty() ? std::nullopt
                                              : std::optional<QString>(QString::fromLocal8Bit(dataHome)),
                           QDir::homePath()),
        QCoreApplication::applicationFilePath());
    // An unchanged entry skips this step, so another default handler the user picks later stays
    // until the entry's text changes, for example when the program moves.
    if (outcome == Outcome::written) {
        // The desktop's own tool keeps its list of default handlers.
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (!xdgMime.isEmpty()) {
            QProcess::startDetached(
                xdgMime, {QStringLiteral("default"), entryIdentifier + QStringLiteral(".desktop"), mimeType});
        }
    }
    return outcome != Outcome::failed;
}

} // namespace tolm
