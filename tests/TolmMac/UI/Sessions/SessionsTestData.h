#pragma once

#include "TolmCore/AssistantConversationState.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/PendingDecision.h"

namespace tolm::SessionsTestData {

MacSession session(const QString& id, const QString& title = QStringLiteral("Fix the build"),
                   const QString& cwd = QStringLiteral("/Users/ada/tolm"),
                   AssistantProvider provider = AssistantProvider::claude,
                   MacSessionState state = MacSessionState::ready,
                   const QString& deviceId = QStringLiteral("mac1"));
TerminalDecision approval(const QString& id, const QString& title = QStringLiteral("Run npm test?"));
PendingDecision pending(const MacSession& session, const QString& decisionId,
                        const QString& title = QStringLiteral("Run npm test?"));
// A connected conversation following the session, ready for follow-ups.
AssistantConversationState liveState(const MacSession& session);
AssistantMessage message(const QString& id, AssistantMessage::Role role, const QString& text);

// Sessions in nested, trailing-slash and other folders, of three assistants, which group and sort apart.
struct SampleSessions {
    MacSession fixBuild;
    MacSession docs;
    MacSession zebra;
    MacSession apple;
};
SampleSessions sampleSessions();

} // namespace tolm::SessionsTestData
