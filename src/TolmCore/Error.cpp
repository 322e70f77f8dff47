/*
 * Keeps each message twice, as QString and as UTF-8 bytes, so that what() can return a pointer
 * that stays valid as long as the error does.
 */
#include "TolmCore/Error.h"

namespace tolm {

Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8()) {}

const char* Error::what() const noexcept {
    return m_utf8.constData();
}

const char* Cancelled::what() const noexcept {
    return "cancelled";
}

} // namespace tolm
