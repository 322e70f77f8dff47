#pragma once

#include "TolmCore/Error.h"

namespace tolm {

// A failure of the daemon's system access or journal; the sentence reaches the user verbatim.
class HelperCommandError : public Error {
public:
    using Error::Error;
};

} // namespace tolm
