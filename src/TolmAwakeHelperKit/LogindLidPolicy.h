#pragma once

#include "TolmAwakeHelperKit/LidSwitchPolicy.h"

#include <QDBusConnection>
#include <QVariantMap>

namespace tolm {

// The lid policy of systemd-logind, read from its manager object on the system bus: the docked action
// when docked (or with external displays), the external-power action on external power when one is set,
// else the plain lid action.
class LogindLidPolicy final : public LidSwitchPolicy {
public:
    static constexpr int callTimeoutMilliseconds = 2000;

    explicit LogindLidPolicy(QDBusConnection bus = QDBusConnection::systemBus());

    std::optional<QString> closedLidAction(bool onExternalPower) override;

    // The action the manager's properties give for a closed lid.
    static std::optional<QString> actionFor(const QVariantMap& properties, bool onExternalPower);

private:
    QDBusConnection m_bus;
};

} // namespace tolm
