/*
 * Passes the sentence to the base class and keeps status and code.
 */
#include "TolmMac/Backend/BackendError.h"

namespace tolm {

BackendError::BackendError(int status, std::optional<QString> code, QString message)
    : Error(std::move(message))
    , m_status(status)
    , m_code(std::move(code)) {}

} // namespace tolm
