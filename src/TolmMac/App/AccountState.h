#pragma once

#include "TolmMac/Auth/AuthUser.h"

#include <optional>

namespace tolm {

// Who is signed in: `loading` until the stored session has been read, then signed in or out.
struct AccountState {
    enum class Kind { signedIn, loading, signedOut };

    Kind kind = Kind::loading;
    // Only when signed in.
    std::optional<AuthUser> user;

    static AccountState signedIn(AuthUser user) { return {Kind::signedIn, std::move(user)}; }
    static AccountState loading() { return {Kind::loading, std::nullopt}; }
    static AccountState signedOut() { return {Kind::signedOut, std::nullopt}; }

    bool isSignedIn() const { return kind == Kind::signedIn && user.has_value(); }
    std::optional<QString> userId() const {
        return isSignedIn() ? std::optional<QString>(user->id) : std::nullopt;
    }

    friend bool operator==(const AccountState&, const AccountState&) = default;
};

} // namespace tolm
