/*
 * Holds the decoded configuration as plain values, with nested records for the credentials and a
 * pending approval. Each record decodes itself through fromJSONValue() and compares member by
 * member.
 */
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace tolm {

// The connector's "config.json", as the application reads it (strictly: one bad member voids the file).
struct ConnectorConfigFile {
    struct Credentials {
        QString deviceId;

        static std::optional<Credentials> fromJSONValue(const QJsonValue& value);
        friend bool operator==(const Credentials&, const Credentials&) = default;
    };

    struct Approval {
        // An empty optional means the member was not given, which differs from a member holding an
        // empty text.
        std::optional<QString> code;
        std::optional<QString> ownerEmail;
        std::optional<double> expiresAt;

        static std::optional<Approval> fromJSONValue(const QJsonValue& value);
        friend bool operator==(const Approval&, const Approval&) = default;
    };

    qint64 version = 0;
    QString baseURL;
    Credentials credentials;
    std::optional<QString> updatePolicy;
    // Empty only when the decoded file had no approval; a malformed one gives no record.
    std::optional<Approval> approval;

    // The reference points into this record, so it must not outlive it.
    const QString& deviceId() const { return credentials.deviceId; }

    static std::optional<ConnectorConfigFile> fromJSON(const QByteArray& bytes);
    static std::optional<ConnectorConfigFile> fromJSONValue(const QJsonValue& value);
    friend bool operator==(const ConnectorConfigFile&, const ConnectorConfigFile&) = default;
};

} // namespace tolm
