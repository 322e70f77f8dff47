/*
 * Ties a decision to its session: id joins all four identifying parts, and belongsTo compares the
 * three that name the session.
 */
#include "TolmCore/PendingDecision.h"

namespace tolm {

QString PendingDecision::id() const {
    return deviceId + u'/' + AssistantProviders::rawValue(provider) + u'/' + sessionId + u'/' + decision.id;
}

bool PendingDecision::belongsTo(const MacSession& session) const {
    return deviceId == session.deviceId && provider == session.provider && sessionId == session.id;
}

} // namespace tolm
