#pragma once

#include "TolmCore/Error.h"

namespace tolm {

// A refused refresh-token grant: the HTTP status (0 without an HTTP reply) and the sentence of the
// sign-in error table. The auth service decides by the status whether the session has ended.
class AuthHTTPError : public Error {
public:
    AuthHTTPError(int status, QString message)
        : Error(std::move(message))
        , m_status(status) {}

    int status() const { return m_status; }

private:
    int m_status;
};

} // namespace tolm
