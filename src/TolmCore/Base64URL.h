#pragma once

#include <QByteArray>
#include <QString>

namespace tolm::Base64URL {

// The URL-safe alphabet without padding (RFC 4648, section 5).
QString encode(const QByteArray& bytes);

} // namespace tolm::Base64URL
