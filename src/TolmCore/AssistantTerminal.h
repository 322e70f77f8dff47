#pragma once

#include <QString>

#include <optional>

namespace tolm {

// The terminal the live assistant session is bound to.
struct AssistantTerminal {
    bool bound = false;
    bool ready = false;
    std::optional<QString> deviceId;
    std::optional<QString> sessionId;
    std::optional<QString> title;
    std::optional<QString> cwd;
    std::optional<QString> state;

    friend bool operator==(const AssistantTerminal&, const AssistantTerminal&) = default;
};

} // namespace tolm
