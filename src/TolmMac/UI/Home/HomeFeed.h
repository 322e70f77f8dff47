#pragma once

#include "TolmCore/MacDevice.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/PendingDecision.h"
#include "TolmMac/App/LinkState.h"
#include "TolmMac/App/SetupProgress.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace tolm {

// What the home views read of this Mac's link, setup and sessions. Each signal fires only when its slice
// changed.
class HomeFeed : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual LinkState link() const = 0;
    virtual SetupProgress setup() const = 0;
    // This Mac's entry in the service's list of the account's Macs.
    virtual std::optional<MacDevice> thisDevice() const = 0;
    // The text of the last failed snapshot fetch.
    virtual std::optional<QString> snapshotError() const = 0;
    virtual bool signedIn() const = 0;
    // The signed-in user's e-mail address, when there is a user with one.
    virtual std::optional<QString> userEmail() const = 0;
    virtual QList<PendingDecision> pendingDecisions() const = 0;
    // This Mac's sessions in the snapshot's order.
    virtual QList<MacSession> thisMacSessions() const = 0;

Q_SIGNALS:
    void linkChanged();
    void setupChanged();
    void thisDeviceChanged();
    void snapshotErrorChanged();
    void userChanged();
    void pendingDecisionsChanged();
    void thisMacSessionsChanged();
};

} // namespace tolm
