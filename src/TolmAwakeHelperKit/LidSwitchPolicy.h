#pragma once

#include <QString>

#include <optional>

namespace tolm {

// What the system itself does when the lid is closed in the present state ("suspend", "ignore", "lock",
// ...), so that the daemon asks for sleep only where the system would have slept anyway.
class LidSwitchPolicy {
public:
    static inline const QString suspend = QStringLiteral("suspend");

    virtual ~LidSwitchPolicy() = default;
    // Absent when the policy cannot be read.
    virtual std::optional<QString> closedLidAction(bool onExternalPower) = 0;
};

} // namespace tolm
