#pragma once

#include "TolmCore/AssistantConversationState.h"
#include "TolmCore/PendingDecision.h"

#include <QList>

namespace tolm::PendingDecisions {

// The snapshot's decisions, in order, then the live conversation's open decisions that the snapshot does
// not list yet. A live decision counts as listed only when its whole id (device, provider, session and
// decision) is already there, so a decision of another Mac or assistant with the same ids is not lost.
QList<PendingDecision> merge(const QList<PendingDecision>& snapshotDecisions,
                             const AssistantConversationState& live);

// The live conversation's decisions placed on its session; empty when its key cannot be read.
QList<PendingDecision> live(const std::optional<QString>& sessionKey,
                            const QList<TerminalDecision>& decisions);

} // namespace tolm::PendingDecisions
