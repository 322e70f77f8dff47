/*
 * Finds an application by scanning folders for bundles whose property list carries the wanted
 * identifier. Folders are searched in the given order and bundles by name, and the first match
 * wins, so a copy in an earlier folder hides later ones. Nothing is cached: each call lists the
 * folders and reads the property lists again.
 */
#include "Platform/BundleApplicationLocator.h"

#include "TolmCore/CappedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace tolm {

namespace {

constexpr qint64 informationListLimit = 1024 * 1024;

} // namespace

BundleApplicationLocator::BundleApplicationLocator(QStringList folders)
    : m_folders(std::move(folders)) {}

BundleApplicationLocator BundleApplicationLocator::forHome(const QString& home) {
    return BundleApplicationLocator({QStringLiteral("/Applications"), QDir(home).filePath("Applications")});
}

std::optional<QString> BundleApplicationLocator::applicationPath(const QString& bundleIdentifier) const {
    for (const QString& folder : m_folders) {
        QDir directory(folder);
        const QStringList bundles =
            directory.entryList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : bundles) {
            const QString bundle = directory.filePath(name);
            const auto bytes =
                CappedFile::read(QDir(bundle).filePath("Contents/Info.plist"), informationListLimit);
            // An unreadable list is passed over, and so is one without an identifier, because an
            // empty optional never equals a string.
            if (bytes && BundleApplicationLocator::bundleIdentifier(*bytes) == bundleIdentifier) {
                return QFileInfo(bundle).absoluteFilePath();
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> BundleApplicationLocator::bundleIdentifier(const QByteArray& informationPropertyList) {
    // Bytes that are not XML, such as a binary property list, fail at the first element and give
    // nothing.
    QXmlStreamReader reader(informationPropertyList);
    // Find the top-level dictionary, then walk its key and value pairs without entering nested values.
    if (!reader.readNextStartElement() || reader.name() != u"plist") {
        return std::nullopt;
    }
    if (!reader.readNextStartElement() || reader.name() != u"dict") {
        return std::nullopt;
    }
    QString key;
    bool haveKey = false;
    // For a key "A" with a dict value, followed by CFBundleIdentifier with a string, the loop
    // reads "A", skips the dict whole, reads the second key and returns the string.
    while (reader.readNextStartElement()) {
        if (reader.name() == u"key") {
            key = reader.readElementText();
            haveKey = true;
            continue;
        }
        if (haveKey && key == u"CFBundleIdentifier") {
            if (reader.name() != u"string") {
                return std::nullopt;
            }
            const QString value = reader.readElementText();
            // On malformed or truncated XML the text read so far may be incomplete, so it is not
            // returned.
            if (reader.hasError()) {
                return std::nullopt;
            }
            return value;
        }
        // A key applies to one value only. Without the skip, the next read would descend into this
        // value and could take a nested key for a top-level one.
        haveKey = false;
        reader.skipCurrentElement();
    }
    return std::nullopt;
}

} // namespace tolm
