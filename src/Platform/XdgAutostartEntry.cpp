/*
 * Turns launch at login on by writing a desktop entry and off by removing it; the file's presence
 * is the only state, so isEnabled() looks at the disk on each call. set() checks the identifier,
 * then builds the text with contents(), which quotes the program's path through execArgument().
 * Refused values and system errors reach the caller as the same Error.
 */
#include "Platform/XdgAutostartEntry.h"

#include "TolmCore/AtomicFile.h"
#include "TolmCore/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace tolm {

namespace {

// The line and paragraph separators have Unicode categories of their own, so they are tested
// besides the control category, which holds line feed and tab.
bool hasControlCharacter(const QString& text) {
    for (const QChar character : text) {
        if (character.category() == QChar::Other_Control || character == QChar::LineSeparator ||
            character == QChar::ParagraphSeparator) {
            return true;
        }
    }
    return false;
}

// A slash or a leading dot does not match, so a name such as "../x" cannot lead path() out of the
// autostart folder.
bool isPlainIdentifier(const QString& identifier) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return plain.match(identifier).hasMatch();
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(QString configurationFolder, Entry entry)
    : m_folder(std::move(configurationFolder))
    , m_entry(std::move(entry)) {}

QString XdgAutostartEntry::configurationFolder(const std::optional<QString>& xdgConfigHome,
                                               const QString& home) {
    if (xdgConfigHome && QDir::isAbsolutePath(*xdgConfigHome)) {
        return *xdgConfigHome;
    }
    return QDir(home).filePath(QStringLiteral(".config"));
}

QString XdgAutostartEntry::path() const {
    return QDir(m_folder).filePath(QStringLiteral("autostart/") + m_entry.identifier +
                                   QStringLiteral(".desktop"));
}

bool XdgAutostartEntry::isEnabled() const {
    return isPlainIdentifier(m_entry.identifier) && QFileInfo(path()).isFile();
}

void XdgAutostartEntry::set(bool enabled) {
    if (!isPlainIdentifier(m_entry.identifier)) {
        throw Error(failure);
    }
    const QString file = path();
    if (!enabled) {
        // Removing a name is atomic; an entry that is already gone is what was asked for.
        const QByteArray native = QFile::encodeName(file);
        if (std::remove(native.constData()) != 0 && errno != ENOENT) {
            throw Error(failure);
        }
        return;
    }
    // The text is built before any folder is created, so a refused value leaves the disk as it
    // was.
    const std::optional<QString> text = contents(m_entry);
    if (!text) {
        throw Error(failure);
    }
    try {
        AtomicFile::createFolders(QFileInfo(file).path());
        AtomicFile::write(file, text->toUtf8());
    } catch (const std::system_error&) {
        throw Error(failure);
    }
}

QString XdgAutostartEntry::execArgument(const QString& argument) {
    QString quoted;
    for (const QChar character : argument) {
        // The backslash added here is doubled below: a$b becomes a\$b and then a\\$b, while a
        // single backslash ends up as four.
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\') {
            quoted += u'\\';
        }
        quoted += character;
    }
    // The string escape of the file is read before the Exec quoting, so every backslash is doubled again,
    // and "%" would start a field code.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

std::optional<QString> XdgAutostartEntry::contents(const Entry& entry) {
    if (hasControlCharacter(entry.name) || hasControlCharacter(entry.executable) ||
        !QDir::isAbsolutePath(entry.executable) || entry.name.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QString name = entry.name;
    // The name goes through the file's string escape but not the Exec quoting, so one doubling is
    // enough.
    name.replace(u'\\', QStringLiteral("\\\\"));
    // Passing both values to one arg() call fills the markers in a single pass, so a "%2" inside
    // the name stays plain text.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(name, execArgument(entry.executable));
}

} // namespace tolm
