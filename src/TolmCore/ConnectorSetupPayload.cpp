#include "TolmCore/ConnectorSetupPayload.h"

#include "TolmCore/StrictFieldReader.h"
#include "TolmCore/Text.h"

#include <QJsonDocument>

namespace tolm {

std::optional<ConnectorSetupPayload> ConnectorSetupPayload::fromJson(const QJsonObject& object) {
    StrictFieldReader reader(object);
    ConnectorSetupPayload payload;
    payload.purpose = reader.requiredString(QStringLiteral("purpose"));
    payload.schemaVersion = reader.requiredInteger(QStringLiteral("schemaVersion"));
    payload.sequence = reader.optionalInteger(QStringLiteral("sequence"));
    payload.publishedAt = reader.optionalString(QStringLiteral("publishedAt"));
    payload.version = reader.requiredString(QStringLiteral("version"));
    payload.platform = reader.requiredString(QStringLiteral("platform"));
    payload.architecture = reader.requiredString(QStringLiteral("architecture"));
    payload.minimumMacOS = reader.requiredString(QStringLiteral("minimumMacOS"));
    payload.backend = reader.requiredString(QStringLiteral("backend"));

    const QJsonObject archive = reader.requiredObject(QStringLiteral("archive"));
    StrictFieldReader archiveReader(archive);
    payload.archive.url = archiveReader.requiredString(QStringLiteral("url"));
    payload.archive.bytes = archiveReader.requiredInteger(QStringLiteral("bytes"));
    payload.archive.sha256 = archiveReader.requiredString(QStringLiteral("sha256"));

    const QJsonObject bootstrap = reader.requiredObject(QStringLiteral("bootstrap"));
    StrictFieldReader bootstrapReader(bootstrap);
    payload.bootstrap.url = bootstrapReader.requiredString(QStringLiteral("url"));
    payload.bootstrap.sha256 = bootstrapReader.requiredString(QStringLiteral("sha256"));

    if (reader.failed() || archiveReader.failed() || bootstrapReader.failed()) {
        return std::nullopt;
    }
    return payload;
}

std::optional<ConnectorSetupPayload> ConnectorSetupPayload::fromJsonBytes(const QByteArray& bytes) {
    if (!Text::isValidUtf8(bytes)) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return fromJson(document.object());
}

} // namespace tolm
