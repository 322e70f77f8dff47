#pragma once

#include "TolmMac/UI/Sessions/SessionsFeed.h"

namespace tolm {

class AppModel;

// The sessions views' view of the application model: the snapshot's sessions, the open session, whether the
// link is up and this Mac's id. Each signal fires only when the value it names really changed.
class AppModelSessionsFeed final : public SessionsFeed {
    Q_OBJECT

public:
    explicit AppModelSessionsFeed(AppModel& model, QObject* parent = nullptr);

    QList<MacSession> sessions() const override { return m_sessions; }
    std::optional<QString> openSessionKey() const override;
    bool linkConnected() const override { return m_linkConnected; }
    std::optional<QString> thisDeviceId() const override { return m_thisDeviceId; }

private:
    void followSnapshot();
    void followLink();
    void followThisDevice();

    AppModel& m_model;
    QList<MacSession> m_sessions;
    bool m_linkConnected = false;
    std::optional<QString> m_thisDeviceId;
};

} // namespace tolm
