#pragma once

#include "TolmCore/Error.h"

#include <optional>

namespace tolm {

// A failed request to the service: the HTTP status (0 when the reply was not an HTTP reply), the service's
// error code when it sent one, and the sentence shown to the user.
class BackendError : public Error {
public:
    BackendError(int status, std::optional<QString> code, QString message);

    int status() const { return m_status; }
    const std::optional<QString>& code() const { return m_code; }

    friend bool operator==(const BackendError& left, const BackendError& right) {
        return left.m_status == right.m_status && left.m_code == right.m_code &&
               left.message() == right.message();
    }

private:
    int m_status;
    std::optional<QString> m_code;
};

} // namespace tolm
