/*
 * Setters for the sessions views' fakes. Each compares first, stores next and emits last, so a
 * slot reading the model back gets the new value and a repeated value causes no signal.
 */
#include "testsupport/UI/Sessions/FakeSessionsModels.h"

namespace tolm {

void FakeSessionsFeed::setSessions(const QList<MacSession>& sessions) {
    if (m_sessions != sessions) {
        m_sessions = sessions;
        Q_EMIT sessionsChanged();
    }
}

void FakeSessionsFeed::setOpenSessionKey(const std::optional<QString>& key) {
    if (m_openSessionKey != key) {
        m_openSessionKey = key;
        Q_EMIT openSessionKeyChanged();
    }
}

void FakeSessionsFeed::setLinkConnected(bool connected) {
    if (m_linkConnected != connected) {
        m_linkConnected = connected;
        Q_EMIT linkChanged();
    }
}

void FakeSessionsFeed::setThisDeviceId(const std::optional<QString>& deviceId) {
    if (m_thisDeviceId != deviceId) {
        m_thisDeviceId = deviceId;
        Q_EMIT thisDeviceChanged();
    }
}

void FakeDecisionsFeed::setPendingDecisions(const QList<PendingDecision>& pending) {
    if (m_pending != pending) {
        m_pending = pending;
        Q_EMIT pendingDecisionsChanged();
    }
}

void FakeDecisionsFeed::setInbox(const QSet<QString>& answering, const QMap<QString, QString>& errors) {
    // A change in either collection is enough, and both are stored before the single signal, so a
    // slot never sees new answering ids beside old errors.
    if (m_answering != answering || m_errors != errors) {
        m_answering = answering;
        m_errors = errors;
        Q_EMIT inboxChanged();
    }
}

void FakeLiveConversation::setState(const AssistantConversationState& state) {
    if (!(m_state == state)) {
        m_state = state;
        Q_EMIT stateChanged();
    }
}

} // namespace tolm
