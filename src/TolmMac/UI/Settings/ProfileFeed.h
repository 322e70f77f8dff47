#pragma once

#include "TolmCore/MacDevice.h"
#include "TolmMac/App/LocalStats.h"
#include "TolmMac/Auth/AuthUser.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QObject>

#include <optional>

namespace tolm {

// What the profile page reads: who is signed in, the usage counts kept on this Mac and the linked Macs. Each
// slice announces its own change; the day is read afresh whenever the page draws.
class ProfileFeed : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<AuthUser> user() const = 0;
    // Null until the profile's picture has loaded.
    virtual QImage picture() const = 0;
    virtual LocalStats stats() const = 0;
    virtual QList<MacDevice> devices() const = 0;
    // This Mac's id at the service, when the connector is configured here.
    virtual std::optional<QString> thisDeviceId() const = 0;
    // The day streaks end on.
    virtual QDate today() const = 0;

Q_SIGNALS:
    void userChanged();
    void pictureChanged();
    void statsChanged();
    void devicesChanged();
    void thisDeviceIdChanged();
};

} // namespace tolm
