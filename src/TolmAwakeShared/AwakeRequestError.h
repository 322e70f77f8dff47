#pragma once

#include "TolmCore/Error.h"

namespace tolm {

// A hold request the daemon refuses; the sentence goes back to the client verbatim.
class AwakeRequestError : public Error {
public:
    using Error::Error;

    friend bool operator==(const AwakeRequestError& left, const AwakeRequestError& right) {
        return left.message() == right.message();
    }
};

} // namespace tolm
