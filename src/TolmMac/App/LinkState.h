#pragma once

#include <QString>

#include <optional>

namespace tolm {

// How this Mac is linked to the account, derived after every refresh.
struct LinkState {
    enum class Kind {
        waitingForApproval,
        unknown,
        notInstalled,
        notLinked,
        linkedElsewhere,
        stopped,
        connecting,
        connected,
        signInAgain,
    };

    Kind kind = Kind::unknown;
    // Only while waiting for approval, and then only when the service sent one.
    std::optional<QString> approvalCode;

    static LinkState waitingForApproval(std::optional<QString> code) {
        return {Kind::waitingForApproval, std::move(code)};
    }
    static LinkState of(Kind kind) { return {kind, std::nullopt}; }

    friend bool operator==(const LinkState&, const LinkState&) = default;
};

} // namespace tolm
