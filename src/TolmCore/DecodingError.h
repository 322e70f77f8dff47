#pragma once

#include "TolmCore/Error.h"

namespace tolm {

// A record that could not be read from the service's JSON; the caller words what the user sees.
class DecodingError : public Error {
public:
    using Error::Error;
};

} // namespace tolm
