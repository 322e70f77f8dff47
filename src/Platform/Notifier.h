#pragma once

#include "Platform/UserNotification.h"

#include <QObject>

namespace tolm {

// The desktop's notification centre.
class Notifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether notifications can be shown at all; every post is gated by it.
    virtual bool available() const = 0;
    // Asks the user for permission where the desktop has such a question; the answer is not reported.
    virtual void requestPermission() = 0;
    // Shows the notification, replacing a shown one with the same identifier. Failures are dropped.
    virtual void post(const UserNotification& notification) = 0;

Q_SIGNALS:
    // The user clicked a notification this notifier posted.
    void clicked(const QString& identifier, const QVariantMap& userInfo);
};

} // namespace tolm
