#pragma once

#include "TolmMac/UI/Shell/MenuBarAwake.h"

#include <QStringList>

namespace tolm::testing {

// Lid-closed state set by hand for the menu-bar panel; `update()` announces every slice of it. Operations are
// recorded as "turnOn <mode> <duration or none>", "extend <seconds>" and "turnOff".
class FakeMenuBarAwake final : public MenuBarAwake {
public:
    AwakeSettings settings() const override { return current; }
    HelperState helperState() const override { return helper; }
    AwakePlanState plan() const override { return planned; }
    bool holding() const override { return isHolding; }
    std::optional<double> remaining() const override { return left; }
    bool lidClosed() const override { return closed; }

    void turnOn(AwakeMode mode, std::optional<double> duration) override {
        calls << QStringLiteral("turnOn %1 %2")
                     .arg(AwakeModes::rawValue(mode),
                          duration ? QString::number(*duration) : QStringLiteral("none"));
    }
    void extend(double seconds) override { calls << QStringLiteral("extend %1").arg(seconds); }
    void turnOff() override { calls << QStringLiteral("turnOff"); }

    void update() {
        Q_EMIT settingsChanged();
        Q_EMIT helperStateChanged();
        Q_EMIT planChanged();
        Q_EMIT holdingChanged();
        Q_EMIT heldSinceChanged();
        Q_EMIT lidClosedChanged();
    }

    AwakeSettings current;
    HelperState helper = HelperState::enabled();
    AwakePlanState planned;
    bool isHolding = false;
    std::optional<double> left;
    bool closed = false;
    QStringList calls;
};

} // namespace tolm::testing
