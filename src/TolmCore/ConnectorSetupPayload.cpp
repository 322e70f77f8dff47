/*
 * Reads a connector release description from JSON into a typed payload, all or nothing. Raw bytes
 * pass a UTF-8 check and the JSON parser before `fromJson` copies the members through strict
 * readers. The readers note a failure and let reading go on, so the fields may hold unusable
 * values until the `ok()` checks at the end have passed.
 */
#include "TolmCore/ConnectorSetupPayload.h"

#include "TolmCore/StrictJSONReader.h"
#include "TolmCore/Text.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace tolm {

std::optional<ConnectorSetupPayload> ConnectorSetupPayload::fromJson(const QJsonObject& object) {
    StrictJSONReader reader(object);
    ConnectorSetupPayload payload;
    payload.purpose = reader.requiredText("purpose"_L1);
    // Integer members span the whole 64-bit range: a publisher's sequence may be a time in nanoseconds.
    payload.schemaVersion = reader.requiredWholeNumber("schemaVersion"_L1);
    payload.sequence = reader.optionalWholeNumber("sequence"_L1);
    payload.publishedAt = reader.optionalText("publishedAt"_L1);
    payload.version = reader.requiredText("version"_L1);
    payload.platform = reader.requiredText("platform"_L1);
    payload.architecture = reader.requiredText("architecture"_L1);
    payload.minimumMacOS = reader.requiredText("minimumMacOS"_L1);
    payload.backend = reader.requiredText("backend"_L1);

    // The nested object gets a reader of its own; `reader` itself only records whether `archive`
    // was there as an object.
    const QJsonObject archive = reader.requiredObject("archive"_L1);
    StrictJSONReader archiveReader(archive);
    payload.archive.url = archiveReader.requiredText("url"_L1);
    payload.archive.bytes = archiveReader.requiredWholeNumber("bytes"_L1);
    payload.archive.sha256 = archiveReader.requiredText("sha256"_L1);

    const QJsonObject bootstrap = reader.requiredObject("bootstrap"_L1);
    StrictJSONReader bootstrapReader(bootstrap);
    payload.bootstrap.url = bootstrapReader.requiredText("url"_L1);
    payload.bootstrap.sha256 = bootstrapReader.requiredText("sha256"_L1);

    // All three readers must be asked, since each knows only its own object: a missing `sha256` in
    // `bootstrap` shows up in `bootstrapReader` alone.
    if (!reader.ok() || !archiveReader.ok() || !bootstrapReader.ok()) {
        return std::nullopt;
    }
    return payload;
}

std::optional<ConnectorSetupPayload> ConnectorSetupPayload::fromJsonBytes(const QByteArray& bytes) {
    // Checked before parsing, so that ill-formed text is refused whatever the JSON parser would
    // make of it.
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
