#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/TerminalDecision.h"

#include <QString>

namespace tolm {

// A decision placed on its device and session.
struct PendingDecision {
    QString deviceId;
    AssistantProvider provider = AssistantProvider::claude;
    QString sessionId;
    TerminalDecision decision;

    // "<deviceId>/<provider>/<sessionId>/<decision id>": the identity the application keeps marks under.
    QString id() const;
    // The same device, assistant and session id: a session id is unique only within its device and assistant.
    bool belongsTo(const MacSession& session) const;

    friend bool operator==(const PendingDecision&, const PendingDecision&) = default;
};

} // namespace tolm
