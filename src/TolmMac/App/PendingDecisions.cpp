/*
 * Joins the snapshot's decisions with those of the live conversation into one list without
 * repeats. A live decision is first given the device, provider and session from the conversation's
 * key, because the ids can be compared only then.
 */
#include "TolmMac/App/PendingDecisions.h"

#include "TolmMac/App/LiveSessionKey.h"

#include <QSet>

namespace tolm::PendingDecisions {

QList<PendingDecision> live(const std::optional<QString>& sessionKey,
                            const QList<TerminalDecision>& decisions) {
    const std::optional<LiveSessionKey> key = LiveSessionKey::parse(sessionKey);
    if (!key) {
        return {};
    }
    QList<PendingDecision> placed;
    placed.reserve(decisions.size());
    for (const TerminalDecision& decision : decisions) {
        placed.append(PendingDecision{key->deviceId, key->provider, key->sessionId, decision});
    }
    return placed;
}

QList<PendingDecision> merge(const QList<PendingDecision>& snapshotDecisions,
                             const AssistantConversationState& live) {
    QList<PendingDecision> merged;
    QSet<QString> listed;
    // The first decision with an id wins, so the snapshot's copy is kept over the live one. A
    // repeat within either source is dropped too.
    const auto add = [&](const PendingDecision& decision) {
        if (!listed.contains(decision.id())) {
            listed.insert(decision.id());
            merged.append(decision);
        }
    };
    for (const PendingDecision& decision : snapshotDecisions) {
        add(decision);
    }
    for (const PendingDecision& decision : PendingDecisions::live(live.sessionKey, live.decisions)) {
        add(decision);
    }
    return merged;
}

} // namespace tolm::PendingDecisions
