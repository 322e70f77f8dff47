/*
 * Resolves relative names against a temporary directory and reads and writes whole files there.
 * Setup and write failures throw, so a test stops at the cause, while a failed read gives an empty
 * array.
 */
#include "testsupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace tolm::testing {

TemporaryFolder::TemporaryFolder() {
    if (!m_folder.isValid()) {
        throw std::runtime_error("could not create a temporary folder");
    }
}

QString TemporaryFolder::filePath(const QString& relative) const {
    return QDir(m_folder.path()).filePath(relative);
}

QString TemporaryFolder::write(const QString& relative, const QByteArray& bytes) const {
    const QString target = filePath(relative);
    // Opening a file does not create its folders, so a nested name such as "a/b.txt" needs this
    // first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("could not write a test file");
    }
    return target;
}

QByteArray TemporaryFolder::read(const QString& relative) const {
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        // A caller cannot tell a missing file from an empty one by this result.
        return {};
    }
    return file.readAll();
}

} // namespace tolm::testing
