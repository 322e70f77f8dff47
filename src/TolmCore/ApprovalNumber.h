#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace tolm::ApprovalNumber {

// The three-digit matching number shown on this Mac and on the phone while a Mac is linked:
// a number 0...999 written with leading zeros, or text of exactly three ASCII digits.
std::optional<QString> valid(const QJsonValue& value);

} // namespace tolm::ApprovalNumber
