#pragma once

#include "TolmCore/ConnectorIntegrationSetup.h"
#include "TolmCore/ConnectorLocalSession.h"
#include "TolmCore/ProcessLiveness.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// The connector's "status.json"; every member is optional, and one bad member voids the file.
struct ConnectorStatusFile {
    std::optional<QString> version;
    std::optional<qint64> pid;
    std::optional<qint64> parentPid;
    // Milliseconds since 1970.
    std::optional<double> updatedAt;
    std::optional<QString> baseURL;
    std::optional<QString> deviceId;
    std::optional<QString> state;
    std::optional<bool> connected;
    std::optional<QString> lastError;
    std::optional<bool> eventGap;
    std::optional<QList<ConnectorLocalSession>> sessions;
    std::optional<QList<ConnectorIntegrationSetup>> integrationSetup;

    // The connector rewrites the file at least every 35 s while it runs: fresh means a usable pid, a time
    // stamp from less than 35 s ago (up to 1 s ahead is tolerated) and a live process, tested in that
    // order. The liveness test is asked only when everything before it holds.
    bool isFresh(qint64 nowMilliseconds, const LivenessTest& isAlive) const;

    static std::optional<ConnectorStatusFile> fromJSON(const QByteArray& bytes);
    static std::optional<ConnectorStatusFile> fromJSONValue(const QJsonValue& value);
    friend bool operator==(const ConnectorStatusFile&, const ConnectorStatusFile&) = default;
};

} // namespace tolm
