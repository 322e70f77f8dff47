#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tolm::testing {

// A fresh folder removed at the end of the test, with helpers to lay out files in it.
class TemporaryFolder {
public:
    TemporaryFolder();

    QString path() const { return m_folder.path(); }
    QString filePath(const QString& relative) const;
    // Writes the bytes, creating parent folders; returns the absolute path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir m_folder;
};

} // namespace tolm::testing
