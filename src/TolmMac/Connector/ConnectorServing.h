#pragma once

#include "TolmCore/ConnectorPaths.h"
#include "TolmCore/ConnectorSetupEvent.h"
#include "TolmCore/ConnectorSetupPayload.h"
#include "TolmCore/ConnectorSetupResult.h"
#include "TolmMac/Connector/AssistantInstall.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>

namespace tolm {

// What the application model asks of the connector: the verified release, its setup run, the connector's
// start, stop and pairing commands. The real one runs programs; tests give the model a fake.
class ConnectorServing {
public:
    // Gives the pairing code, or throws. The code is written only to the child's standard input.
    using PairingCodeProvider = std::function<QCoro::Task<QString>()>;
    // Called on the caller's thread for each meaningful line of the setup script, in order, before the
    // install gives its result.
    using EventHandler = std::function<void(const ConnectorSetupEvent&)>;

    virtual ~ConnectorServing() = default;

    virtual const ConnectorPaths& paths() const = 0;
    virtual QCoro::Task<ConnectorSetupPayload> latestRelease() = 0;
    virtual QCoro::Task<ConnectorSetupResult> install(ConnectorSetupPayload release,
                                                      AssistantInstalls assistants, bool automaticUpdates,
                                                      PairingCodeProvider pairingCode, EventHandler onEvent,
                                                      std::stop_token cancellation) = 0;
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<std::optional<QString>> pairAgain(PairingCodeProvider pairingCode) = 0;
};

} // namespace tolm
