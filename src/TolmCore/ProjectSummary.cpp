/*
 * Answers questions about one project from its path and the sessions it holds. Nothing is cached,
 * so each call reads the current list, and the sessions handed back are copies.
 */
#include "TolmCore/ProjectSummary.h"

#include <algorithm>

namespace tolm {

QString ProjectSummary::name() const {
    QString trimmed = path;
    // Stops at one character so that the root folder survives; "/a/b//" shrinks to "/a/b" and
    // gives the name "b".
    while (trimmed.size() > 1 && trimmed.endsWith(u'/')) {
        trimmed.chop(1);
    }
    if (trimmed == u"/") {
        return trimmed;
    }
    const QString component = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
    // Only an empty path reaches this point without a component, and it is returned as it is.
    return component.isEmpty() ? path : component;
}

bool ProjectSummary::busy() const {
    return std::any_of(sessions.cbegin(), sessions.cend(),
                       [](const MacSession& session) { return session.state == MacSessionState::busy; });
}

QList<MacSession> ProjectSummary::sessionsFor(AssistantProvider provider) const {
    QList<MacSession> result;
    for (const MacSession& session : sessions) {
        if (session.provider == provider) {
            result.append(session);
        }
    }
    return result;
}

std::optional<MacSession> ProjectSummary::preferredSession(AssistantProvider provider,
                                                           const MacSnapshot& snapshot) const {
    // Filtering comes first, so a session that is selected in the snapshot but not selectable
    // cannot win any of the rounds below.
    QList<MacSession> candidates;
    for (const MacSession& session : sessions) {
        if (session.provider == provider && session.selectable()) {
            candidates.append(session);
        }
    }
    const auto first = [&](auto accepts) -> std::optional<MacSession> {
        const auto found = std::find_if(candidates.cbegin(), candidates.cend(), accepts);
        return found == candidates.cend() ? std::nullopt : std::optional(*found);
    };
    const auto ready = [](const MacSession& session) { return session.state == MacSessionState::ready; };
    const auto selected = [&](const MacSession& session) { return snapshot.isSelected(session); };
    if (auto session =
            first([&](const MacSession& candidate) { return selected(candidate) && ready(candidate); })) {
        return session;
    }
    if (auto session = first(ready)) {
        return session;
    }
    // Reached only when no candidate is ready. Without a selected candidate the result is empty,
    // even if other sessions of this assistant are busy.
    return first(selected);
}

} // namespace tolm
