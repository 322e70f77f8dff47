/*
 * what() returns the bytes of a UTF-8 copy made at construction, so the pointer stays valid as
 * long as the error lives.
 */
#include "TolmAwakeShared/AwakeCodingError.h"

namespace tolm {

AwakeCodingError::AwakeCodingError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8()) {}

const char* AwakeCodingError::what() const noexcept {
    return m_utf8.constData();
}

} // namespace tolm
