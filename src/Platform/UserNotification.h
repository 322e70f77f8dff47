#pragma once

#include <QString>
#include <QVariantMap>

namespace tolm {

// One notification shown to the user at once. A second one with the same identifier replaces the first.
struct UserNotification {
    QString identifier;
    QString title;
    QString body;
    // Handed back with a click.
    QVariantMap userInfo;

    friend bool operator==(const UserNotification&, const UserNotification&) = default;
};

} // namespace tolm
