#pragma once

#include "TolmCore/ConnectorConfigFile.h"
#include "TolmCore/ConnectorPaths.h"
#include "TolmCore/ConnectorStatusFile.h"
#include "TolmCore/ProcessLiveness.h"

#include <QString>

#include <optional>

namespace tolm {

class Clock;

// What the connector's own files say about it on this Mac, read in one go. A missing, oversized or
// unreadable file counts as absent; nothing is reported.
struct ConnectorLocalState {
    // Files above this size count as absent.
    static constexpr qint64 fileSizeLimit = 512 * 1024;

    bool installed = false;
    std::optional<QString> installedVersion;
    std::optional<ConnectorConfigFile> config;
    // As decoded, fresh or not.
    std::optional<ConnectorStatusFile> status;
    bool running = false;
    bool serviceRegistered = false;

    static ConnectorLocalState empty() { return {}; }

    static ConnectorLocalState read(const ConnectorPaths& paths, qint64 nowMilliseconds,
                                    const LivenessTest& isAlive);
    static ConnectorLocalState read(const ConnectorPaths& paths, const Clock& clock,
                                    const LivenessTest& isAlive = ProcessLiveness::isAlive);

    bool connected() const;
    // A status that last said so counts even when stale.
    bool needsSignInAgain() const;

    friend bool operator==(const ConnectorLocalState&, const ConnectorLocalState&) = default;
};

} // namespace tolm
