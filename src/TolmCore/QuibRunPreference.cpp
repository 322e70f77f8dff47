/*
 * Keeps one yes-or-no setting in a small JSON file under the home folder. write builds the exact
 * bytes first, compares them with those on disk, and only on a difference creates the folders and
 * replaces the file.
 */
#include "TolmCore/QuibRunPreference.h"

#include "TolmCore/AtomicFile.h"
#include "TolmCore/CappedFile.h"
#include "TolmCore/ConnectorPaths.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolm::QuibRunPreference {

QString file(const QString& home) {
    return ConnectorPaths::underHome(
        home, QStringLiteral("Library/Application Support/TolmConnector/quib-run.json"));
}

void write(bool runWithoutAsking, const QString& home) {
    const QString target = file(home);
    const QJsonObject object{{QStringLiteral("runWithoutAsking"), runWithoutAsking}};
    // Compact output gives the same bytes for the same value, which the comparison relies on.
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The connector watches the file; the same content is not written again.
    if (CappedFile::read(target, bytes.size()) == bytes) {
        return;
    }
    AtomicFile::createFolders(QFileInfo(target).path());
    AtomicFile::write(target, bytes);
}

} // namespace tolm::QuibRunPreference
