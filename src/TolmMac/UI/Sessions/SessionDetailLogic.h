#pragma once

#include "TolmCore/AssistantConversationState.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/PendingDecision.h"

#include <QList>
#include <QString>

#include <optional>

// What the session detail shows, worked out from the open session and the live conversation.
namespace tolm::SessionDetailLogic {

enum class Form { live, pending, waiting };

// The conversation followed over the socket is this session.
bool isLive(const AssistantConversationState& state, const MacSession& session);
// The pending decisions of this session, in list order.
QList<PendingDecision> pendingFor(const MacSession& session, const QList<PendingDecision>& pending);
// While live, this session's pending decisions that the conversation does not carry itself.
QList<PendingDecision> pendingBesideLive(const AssistantConversationState& state,
                                         const QList<PendingDecision>& sessionPending);
Form form(bool live, qsizetype pendingCount);

// Provider, folder and model joined with " · "; an absent model is left out.
QString subtitle(const MacSession& session, const QString& home);
// Working while the live conversation runs, else the snapshot's state.
MacSessionState pillState(bool live, const AssistantConversationState& state, const MacSession& session);
bool showsStop(bool live, const AssistantConversationState& state);
QString stopTitle(const AssistantConversationState& state);
QString placeholder(const AssistantConversationState& state, AssistantProvider provider);
bool canSubmit(const AssistantConversationState& state, const QString& draft);
QString waitingText(AssistantConnection connection);
QString activityText(const std::optional<QString>& tool);
// The conversation's error, else its stop error.
std::optional<QString> errorText(const AssistantConversationState& state);
// The text of the last message; its changes move the transcript.
std::optional<QString> lastText(const AssistantConversationState& state);

} // namespace tolm::SessionDetailLogic
