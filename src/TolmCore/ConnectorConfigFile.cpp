/*
 * Decodes the connector's configuration from raw bytes or an already parsed JSON value into a
 * ConnectorConfigFile, or into nothing at all. fromJSON() parses the bytes and hands the object to
 * fromJSONValue(), which reads the top level and passes the nested objects to Credentials and
 * Approval. Each level asks its own reader for ok() after its last read, and a failure at one
 * level fails the levels above it.
 */
#include "TolmCore/ConnectorConfigFile.h"

#include "TolmCore/StrictJSONReader.h"

namespace tolm {

std::optional<ConnectorConfigFile::Credentials>
ConnectorConfigFile::Credentials::fromJSONValue(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    StrictJSONReader reader(value.toObject());
    Credentials credentials;
    credentials.deviceId = reader.requiredText(QLatin1StringView("deviceId"));
    // A single ok() test stands for the reads before it, so a new member has to be read above this
    // line to be covered.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return credentials;
}

std::optional<ConnectorConfigFile::Approval>
ConnectorConfigFile::Approval::fromJSONValue(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    StrictJSONReader reader(value.toObject());
    Approval approval;
    approval.code = reader.optionalText(QLatin1StringView("code"));
    approval.ownerEmail = reader.optionalText(QLatin1StringView("ownerEmail"));
    approval.expiresAt = reader.optionalNumber(QLatin1StringView("expiresAt"));
    if (!reader.ok()) {
        return std::nullopt;
    }
    return approval;
}

std::optional<ConnectorConfigFile> ConnectorConfigFile::fromJSON(const QByteArray& bytes) {
    const auto object = StrictJSONReader::parseObject(bytes);
    if (!object) {
        return std::nullopt;
    }
    return fromJSONValue(*object);
}

std::optional<ConnectorConfigFile> ConnectorConfigFile::fromJSONValue(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    StrictJSONReader reader(value.toObject());
    ConnectorConfigFile file;
    file.version = reader.requiredWholeNumber(QLatin1StringView("version"));
    file.baseURL = reader.requiredText(QLatin1StringView("baseURL"));
    const QJsonObject credentials = reader.requiredObject(QLatin1StringView("credentials"));
    file.updatePolicy = reader.optionalText(QLatin1StringView("updatePolicy"));
    const auto approval = reader.optionalObject(QLatin1StringView("approval"));
    // This comes before the nested decoding because `credentials` and `approval` mean nothing if
    // the reader failed to get them.
    if (!reader.ok()) {
        return std::nullopt;
    }
    const auto decodedCredentials = Credentials::fromJSONValue(credentials);
    if (!decodedCredentials) {
        return std::nullopt;
    }
    file.credentials = *decodedCredentials;
    if (approval) {
        file.approval = Approval::fromJSONValue(*approval);
        // A malformed approval also leaves `file.approval` empty, which would look the same as a
        // file without one. Refusing here keeps the two apart.
        if (!file.approval) {
            return std::nullopt;
        }
    }
    return file;
}

} // namespace tolm
