#pragma once

#include "TolmCore/Error.h"

namespace tolm {

// An error whose message is the whole sentence shown to the user, written by whoever raises it.
class UserFacingError : public Error {
public:
    using Error::Error;

    friend bool operator==(const UserFacingError& left, const UserFacingError& right) {
        return left.message() == right.message();
    }
};

} // namespace tolm
