#pragma once

#include "TolmCore/TransportError.h"

namespace tolm {

// A helper message or journal that could not be written or read; the description names the cause.
class AwakeCodingError : public TransportError {
public:
    using TransportError::TransportError;
};

} // namespace tolm
