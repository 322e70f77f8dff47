/*
 * Answers questions about a snapshot by scanning its lists, and returns copies, so results stay
 * valid after the snapshot is gone.
 */
#include "TolmCore/MacSnapshot.h"

namespace tolm {

const MacSnapshot& MacSnapshot::empty() {
    // Built on the first call and shared by all callers, so the returned reference stays usable
    // until the program exits.
    static const MacSnapshot snapshot;
    return snapshot;
}

std::optional<MacDevice> MacSnapshot::device(const std::optional<QString>& deviceId) const {
    if (!deviceId) {
        return std::nullopt;
    }
    for (const MacDevice& candidate : devices) {
        if (candidate.id == *deviceId) {
            return candidate;
        }
    }
    return std::nullopt;
}

QList<MacSession> MacSnapshot::sessionsOn(const std::optional<QString>& deviceId) const {
    QList<MacSession> result;
    if (!deviceId) {
        return result;
    }
    for (const MacSession& session : sessions) {
        if (session.deviceId == *deviceId) {
            result.append(session);
        }
    }
    return result;
}

bool MacSnapshot::isSelected(const MacSession& session) const {
    // The provider is matched by the map key, then device and session by id, because a session id
    // alone is not unique. A missing provider must be ruled out before `selection` is
    // dereferenced.
    const auto selection = selected.constFind(session.provider);
    return selection != selected.cend() && selection->deviceId == session.deviceId &&
           selection->sessionId == session.id;
}

} // namespace tolm
