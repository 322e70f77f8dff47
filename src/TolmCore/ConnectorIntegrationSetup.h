#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace tolm {

// The connector's report on adding its tools to one assistant (an element of "integrationSetup").
struct ConnectorIntegrationSetup {
    // The raw value of the assistant's provider, compared exactly.
    QString provider;
    std::optional<bool> configured;
    std::optional<bool> changed;
    std::optional<bool> needsRestart;
    std::optional<bool> needsReload;
    std::optional<bool> liveVerified;
    std::optional<QString> error;

    static std::optional<ConnectorIntegrationSetup> fromJSONValue(const QJsonValue& value);
    friend bool operator==(const ConnectorIntegrationSetup&, const ConnectorIntegrationSetup&) = default;
};

} // namespace tolm
