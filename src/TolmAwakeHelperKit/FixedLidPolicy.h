#pragma once

#include "TolmAwakeHelperKit/LidSwitchPolicy.h"

namespace tolm {

// One lid action whatever the state, named on the command line in place of asking the system.
class FixedLidPolicy final : public LidSwitchPolicy {
public:
    explicit FixedLidPolicy(QString action)
        : m_action(std::move(action)) {}

    std::optional<QString> closedLidAction(bool) override { return m_action; }

private:
    QString m_action;
};

} // namespace tolm
