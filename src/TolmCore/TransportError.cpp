/*
 * Keeps the description as UTF-8 bytes too, so that the pointer from what() stays valid while the
 * error lives.
 */
#include "TolmCore/TransportError.h"

#include <utility>

namespace tolm {

// The bytes come from the member because the parameter is already moved from; this relies on
// m_description being declared first.
TransportError::TransportError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8()) {}

const char* TransportError::what() const noexcept {
    return m_utf8.constData();
}

} // namespace tolm
