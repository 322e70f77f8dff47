/*
 * Keeps copies of the sessions, the link's state and this Mac's id, and compares them with the
 * model whenever it reports a change. Only a difference updates the copy and is announced. The
 * open session's key is the exception: it is read from the model and its signal passed on as it
 * comes.
 */
#include "TolmMac/Wiring/AppModelSessionsFeed.h"

#include "TolmMac/App/AppModel.h"

namespace tolm {

AppModelSessionsFeed::AppModelSessionsFeed(AppModel& model, QObject* parent)
    : SessionsFeed(parent)
    , m_model(model)
    , m_sessions(model.snapshot().sessions)
    , m_linkConnected(model.link().kind == LinkState::Kind::connected)
    , m_thisDeviceId(model.thisDeviceId()) {
    connect(&model, &AppModel::snapshotChanged, this, &AppModelSessionsFeed::followSnapshot);
    connect(&model, &AppModel::openSessionKeyChanged, this, &SessionsFeed::openSessionKeyChanged);
    connect(&model, &AppModel::linkChanged, this, &AppModelSessionsFeed::followLink);
    // The id comes from the connector's files, which change apart from the device entry.
    connect(&model, &AppModel::localChanged, this, &AppModelSessionsFeed::followThisDevice);
    connect(&model, &AppModel::thisDeviceChanged, this, &AppModelSessionsFeed::followThisDevice);
}

std::optional<QString> AppModelSessionsFeed::openSessionKey() const {
    return m_model.openSessionKey();
}

void AppModelSessionsFeed::followSnapshot() {
    if (m_model.snapshot().sessions != m_sessions) {
        // The copy is replaced before the signal, so a listener calling sessions() gets the new
        // list.
        m_sessions = m_model.snapshot().sessions;
        Q_EMIT sessionsChanged();
    }
}

void AppModelSessionsFeed::followLink() {
    const bool connected = m_model.link().kind == LinkState::Kind::connected;
    // A link moving between two kinds other than connected compares false with false, and nothing
    // is emitted.
    if (connected != m_linkConnected) {
        m_linkConnected = connected;
        Q_EMIT linkChanged();
    }
}

void AppModelSessionsFeed::followThisDevice() {
    std::optional<QString> id = m_model.thisDeviceId();
    // Two model signals lead here. If both follow one change of id, the first stores it and emits,
    // and the second finds it equal and stays silent.
    if (id != m_thisDeviceId) {
        m_thisDeviceId = std::move(id);
        Q_EMIT thisDeviceChanged();
    }
}

} // namespace tolm
