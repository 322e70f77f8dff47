#include "TolmCore/QuibRunPreference.h"

#include "TolmCore/AtomicFile.h"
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
    AtomicFile::createFolders(QFileInfo(target).path());
    const QJsonObject object{{QStringLiteral("runWithoutAsking"), runWithoutAsking}};
    AtomicFile::write(target, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace tolm::QuibRunPreference
