#pragma once

#include "TolmMac/UI/Home/HomeFeed.h"

namespace tolm {

class AppModel;

// The home views' view of the application model: this Mac's link, setup, device entry and sessions, the
// snapshot's error, the signed-in user and the waiting decisions.
class AppModelHomeFeed final : public HomeFeed {
    Q_OBJECT

public:
    explicit AppModelHomeFeed(AppModel& model, QObject* parent = nullptr);

    LinkState link() const override;
    SetupProgress setup() const override;
    std::optional<MacDevice> thisDevice() const override;
    std::optional<QString> snapshotError() const override;
    bool signedIn() const override;
    std::optional<QString> userEmail() const override;
    QList<PendingDecision> pendingDecisions() const override;
    QList<MacSession> thisMacSessions() const override;

private:
    AppModel& m_model;
};

} // namespace tolm
