/*
 * Builds the values the session tests share, setting the fields they need and leaving the others
 * at their defaults. A pending decision is assembled from a session and an approval, and takes its
 * device, provider and session id from that session so that they match.
 */
#include "SessionsTestData.h"

namespace tolm::SessionsTestData {

MacSession session(const QString& id, const QString& title, const QString& cwd, AssistantProvider provider,
                   MacSessionState state, const QString& deviceId) {
    MacSession made;
    made.id = id;
    made.deviceId = deviceId;
    made.provider = provider;
    made.title = title;
    made.cwd = cwd;
    made.state = state;
    made.connected = true;
    return made;
}

TerminalDecision approval(const QString& id, const QString& title) {
    TerminalDecision decision;
    decision.id = id;
    decision.kind = TerminalDecision::Kind::command;
    decision.title = title;
    decision.command = QStringLiteral("npm test");
    // Deny comes first, then allow; each choice pairs an id with the label shown.
    decision.choices = QList<TerminalDecision::Choice>{{QStringLiteral("deny"), QStringLiteral("Deny")},
                                                       {QStringLiteral("allow"), QStringLiteral("Allow")}};
    return decision;
}

PendingDecision pending(const MacSession& session, const QString& decisionId, const QString& title) {
    // Filled by position, so the order must follow the members of PendingDecision.
    return PendingDecision{session.deviceId, session.provider, session.id, approval(decisionId, title)};
}

AssistantConversationState liveState(const MacSession& session) {
    AssistantConversationState state;
    state.connection = AssistantConnection::connected;
    // Derived from the session itself, so the state and the session agree on the key.
    state.sessionKey = session.conversationKey();
    state.selectedProvider = session.provider;
    state.terminal.bound = true;
    state.terminal.ready = true;
    return state;
}

AssistantMessage message(const QString& id, AssistantMessage::Role role, const QString& text) {
    AssistantMessage made;
    made.id = id;
    made.role = role;
    made.text = text;
    return made;
}

// The first two folders differ only by a trailing slash and test grouping. The result is filled by
// position: fixBuild, docs, zebra, apple.
SampleSessions sampleSessions() {
    return {
        session(QStringLiteral("a"), QStringLiteral("Fix the build"), QStringLiteral("/Users/ada/tolm")),
        session(QStringLiteral("b"), QStringLiteral("Write docs"), QStringLiteral("/Users/ada/tolm/"),
                AssistantProvider::codex, MacSessionState::busy),
        session(QStringLiteral("c"), QStringLiteral("Zebra crossing"), QStringLiteral("/srv/Zoo")),
        session(QStringLiteral("d"), QStringLiteral("Apple pie"), QStringLiteral("/opt/alpha"),
                AssistantProvider::quib),
    };
}

} // namespace tolm::SessionsTestData
