/*
 * Holds the decisions behind the session detail as functions of their arguments, with nothing kept
 * between calls, so the view can ask again on each refresh. `isLive` comes first: its answer is
 * passed into the form, the state pill and the stop button. Where several conditions hold at once,
 * the order of the checks settles which one is shown.
 */
#include "TolmMac/UI/Sessions/SessionDetailLogic.h"

#include "TolmCore/ProjectCatalog.h"
#include "TolmCore/Text.h"

#include <QStringList>

#include <algorithm>

namespace tolm::SessionDetailLogic {

// With no conversation followed, no session is live.
bool isLive(const AssistantConversationState& state, const MacSession& session) {
    return state.sessionKey.has_value() && *state.sessionKey == session.conversationKey();
}

QList<PendingDecision> pendingFor(const MacSession& session, const QList<PendingDecision>& pending) {
    QList<PendingDecision> mine;
    for (const PendingDecision& decision : pending) {
        if (decision.belongsTo(session)) {
            mine.append(decision);
        }
    }
    return mine;
}

QList<PendingDecision> pendingBesideLive(const AssistantConversationState& state,
                                         const QList<PendingDecision>& sessionPending) {
    QList<PendingDecision> beside;
    for (const PendingDecision& pending : sessionPending) {
        // Matched by decision id, so one request does not get two cards: with "a" live and "a" and
        // "b" pending, only "b" is returned.
        const bool carried =
            std::any_of(state.decisions.cbegin(), state.decisions.cend(),
                        [&](const TerminalDecision& live) { return live.id == pending.decision.id; });
        if (!carried) {
            beside.append(pending);
        }
    }
    return beside;
}

// Live wins over any pending count: live with 3 gives live, not live with 3 gives pending, and not
// live with 0 gives waiting.
Form form(bool live, qsizetype pendingCount) {
    if (live) {
        return Form::live;
    }
    return pendingCount > 0 ? Form::pending : Form::waiting;
}

QString subtitle(const MacSession& session, const QString& home) {
    QStringList parts{AssistantProviders::displayName(session.provider),
                      ProjectCatalog::displayPath(session.cwd, home)};
    if (session.model) {
        parts.append(*session.model);
    }
    return parts.join(QStringLiteral(" · "));
}

MacSessionState pillState(bool live, const AssistantConversationState& state, const MacSession& session) {
    return live && state.busy ? MacSessionState::busy : session.state;
}

bool showsStop(bool live, const AssistantConversationState& state) {
    return live && state.busy;
}

QString stopTitle(const AssistantConversationState& state) {
    return state.stopping ? QStringLiteral("Stopping…") : QStringLiteral("Stop");
}

// The first match wins. An open decision hides the other reasons, and being busy counts only
// without a bound terminal; a bound and ready one invites a follow-up even while it works.
QString placeholder(const AssistantConversationState& state, AssistantProvider provider) {
    if (!state.decisions.isEmpty()) {
        return QStringLiteral("Answer the request above first");
    }
    if (state.busy && !state.terminal.bound) {
        return QStringLiteral("Wait for the current task to finish");
    }
    if (!state.terminal.ready) {
        return QStringLiteral("This session is not ready");
    }
    return QStringLiteral("Send a follow-up to ") + AssistantProviders::displayName(provider);
}

// A draft of spaces and line breaks counts as empty.
bool canSubmit(const AssistantConversationState& state, const QString& draft) {
    return state.canSend() && !Text::trimmedWhitespaceAndNewlines(draft).isEmpty();
}

QString waitingText(AssistantConnection connection) {
    return connection == AssistantConnection::connected ? QStringLiteral("Opening this session…")
                                                        : QStringLiteral("Connecting to your assistants…");
}

QString activityText(const std::optional<QString>& tool) {
    return tool ? QStringLiteral("Running ") + *tool + QStringLiteral("…") : QStringLiteral("Working…");
}

std::optional<QString> errorText(const AssistantConversationState& state) {
    return state.error ? state.error : state.stopError;
}

std::optional<QString> lastText(const AssistantConversationState& state) {
    if (state.messages.isEmpty()) {
        // No value means no messages at all, which stays distinct from a last message with empty
        // text.
        return std::nullopt;
    }
    return state.messages.constLast().text;
}

} // namespace tolm::SessionDetailLogic
