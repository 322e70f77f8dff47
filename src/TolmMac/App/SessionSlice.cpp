/*
 * Stores the session state and derives this Mac's view from it on demand. Each setter hands its
 * field, the new value and the matching signal to assignAnnounced. The derived reads start from
 * the device id in m_local and look it up in m_snapshot, so their results can change when either
 * is set.
 */
#include "TolmMac/App/SessionSlice.h"

#include "TolmMac/App/AnnouncedValue.h"

#include <algorithm>

namespace tolm {

std::optional<QString> SessionSlice::thisDeviceId() const {
    if (!m_local.config) {
        return std::nullopt;
    }
    return m_local.config->deviceId();
}

std::optional<MacDevice> SessionSlice::thisDevice() const {
    // The optional id is passed on as it is, which leaves the case without an id to the snapshot's
    // lookup.
    return m_snapshot.device(thisDeviceId());
}

QList<MacSession> SessionSlice::thisMacSessions() const {
    return m_snapshot.sessionsOn(thisDeviceId());
}

// Without sessions on this Mac the result is false, as any_of finds nothing in an empty range.
bool SessionSlice::thisMacBusy() const {
    const QList<MacSession> sessions = thisMacSessions();
    return std::any_of(sessions.cbegin(), sessions.cend(),
                       [](const MacSession& session) { return session.state == MacSessionState::busy; });
}

// The derived values have no signals of their own in this class; a reader that shows them has to
// follow both snapshotChanged and localChanged.
void SessionSlice::setSnapshot(MacSnapshot value) {
    assignAnnounced(*this, m_snapshot, std::move(value), &SessionSlice::snapshotChanged);
}

void SessionSlice::setSnapshotLoaded(bool value) {
    assignAnnounced(*this, m_snapshotLoaded, value, &SessionSlice::snapshotLoadedChanged);
}

void SessionSlice::setSnapshotError(std::optional<QString> value) {
    assignAnnounced(*this, m_snapshotError, std::move(value), &SessionSlice::snapshotErrorChanged);
}

void SessionSlice::setLink(LinkState value) {
    assignAnnounced(*this, m_link, std::move(value), &SessionSlice::linkChanged);
}

void SessionSlice::setLocal(ConnectorLocalState value) {
    assignAnnounced(*this, m_local, std::move(value), &SessionSlice::localChanged);
}

void SessionSlice::setAnsweringInbox(QSet<QString> value) {
    assignAnnounced(*this, m_answeringInbox, std::move(value), &SessionSlice::answeringInboxChanged);
}

void SessionSlice::setInboxErrors(QHash<QString, QString> value) {
    assignAnnounced(*this, m_inboxErrors, std::move(value), &SessionSlice::inboxErrorsChanged);
}

} // namespace tolm
