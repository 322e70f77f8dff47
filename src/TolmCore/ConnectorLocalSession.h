#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace tolm {

// One assistant session that the connector sees on this Mac (an element of "sessions" in "status.json").
struct ConnectorLocalSession {
    QString id;
    // Kept as text: a provider this application does not know still reads.
    QString provider;
    std::optional<QString> title;
    std::optional<QString> cwd;
    std::optional<QString> state;
    std::optional<bool> connected;

    static std::optional<ConnectorLocalSession> fromJSONValue(const QJsonValue& value);
    friend bool operator==(const ConnectorLocalSession&, const ConnectorLocalSession&) = default;
};

} // namespace tolm
