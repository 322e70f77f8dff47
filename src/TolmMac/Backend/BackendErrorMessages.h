#pragma once

#include "TolmCore/BackendErrorBody.h"

#include <QString>

#include <optional>

namespace tolm::BackendErrorMessages {

// The sentence shown for a failed service reply: fixed sentences for 429, 403 and 401, then the service's
// known error codes, then the body's own short message, else a generic sentence. Never empty.
QString message(int status, const std::optional<BackendErrorBody>& body);

} // namespace tolm::BackendErrorMessages
