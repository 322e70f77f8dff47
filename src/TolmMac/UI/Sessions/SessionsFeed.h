#pragma once

#include "TolmCore/MacSession.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace tolm {

// What the sessions views read of the account's sessions. Each signal fires only when its slice changed.
class SessionsFeed : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The snapshot's sessions of every linked Mac, in the service's order.
    virtual QList<MacSession> sessions() const = 0;
    // The conversation key of the session open on the sessions page.
    virtual std::optional<QString> openSessionKey() const = 0;
    // This Mac's link to the service is up.
    virtual bool linkConnected() const = 0;
    // The device id of this Mac, when the connector is configured.
    virtual std::optional<QString> thisDeviceId() const = 0;

Q_SIGNALS:
    void sessionsChanged();
    void openSessionKeyChanged();
    void linkChanged();
    void thisDeviceChanged();
};

} // namespace tolm
