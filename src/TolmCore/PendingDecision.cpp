#include "TolmCore/PendingDecision.h"

namespace tolm {

QString PendingDecision::id() const {
    return deviceId + u'/' + AssistantProviders::rawValue(provider) + u'/' + sessionId + u'/' + decision.id;
}

} // namespace tolm
