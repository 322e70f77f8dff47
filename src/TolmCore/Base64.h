#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolm::Base64 {

QString encode(const QByteArray& bytes);
// Standard alphabet with padding, no white space, length a multiple of four, and no stray bits in the
// last character; anything else gives nothing.
std::optional<QByteArray> decodeStrict(QStringView text);

} // namespace tolm::Base64
