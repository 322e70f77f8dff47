#pragma once

#include "Platform/Notifier.h"

#include <QList>

namespace tolm::testing {

// Keeps every notification posted and plays clicks.
class RecordingNotifier final : public Notifier {
public:
    bool isAvailable = true;
    int permissionRequests = 0;
    QList<UserNotification> posted;

    bool available() const override { return isAvailable; }
    void requestPermission() override { ++permissionRequests; }
    // Records whatever it is given: the gate on `available` is the caller's.
    void post(const UserNotification& notification) override { posted.append(notification); }
    void click(const UserNotification& notification) {
        Q_EMIT clicked(notification.identifier, notification.userInfo);
    }
};

} // namespace tolm::testing
