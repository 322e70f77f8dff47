#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tolm {

// The signed contents of a connector release. Reading is strict: a required member that is absent or
// null, or a listed member of the wrong JSON type, makes the payload unreadable.
struct ConnectorSetupPayload {
    // The connector bundle archive.
    struct Archive {
        QString url;
        qint64 bytes = 0;
        QString sha256;
        friend bool operator==(const Archive&, const Archive&) = default;
    };
    // The setup script.
    struct Bootstrap {
        QString url;
        QString sha256;
        friend bool operator==(const Bootstrap&, const Bootstrap&) = default;
    };

    QString purpose;
    qint64 schemaVersion = 0;
    std::optional<qint64> sequence;
    std::optional<QString> publishedAt;
    QString version;
    QString platform;
    QString architecture;
    QString minimumMacOS;
    QString backend;
    Archive archive;
    Bootstrap bootstrap;

    static std::optional<ConnectorSetupPayload> fromJson(const QJsonObject& object);
    // A UTF-8 JSON object; anything else gives nothing.
    static std::optional<ConnectorSetupPayload> fromJsonBytes(const QByteArray& bytes);

    friend bool operator==(const ConnectorSetupPayload&, const ConnectorSetupPayload&) = default;
};

} // namespace tolm
