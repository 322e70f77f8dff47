#pragma once

#include "TolmCore/Error.h"

namespace tolm {

// The service's snapshot could not be read at all (not JSON, or no device or session list).
class SnapshotDecodingError : public Error {
public:
    SnapshotDecodingError();
};

} // namespace tolm
