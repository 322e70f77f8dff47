/*
 * Brings a number or a text to one three-digit form: 7 becomes "007" and "007" stays, while 1000,
 * -1 and "7" give nothing.
 */
#include "TolmCore/ApprovalNumber.h"

#include "TolmCore/JSONValue.h"
#include "TolmCore/Text.h"

namespace tolm::ApprovalNumber {

std::optional<QString> valid(const QJsonValue& value) {
    if (const auto number = JSONValue::integer(value); number && *number >= 0 && *number <= 999) {
        return QStringLiteral("%1").arg(*number, 3, 10, QLatin1Char('0'));
    }
    // Text must already have its zeros; it is never padded.
    if (value.isString()) {
        const QString text = value.toString();
        if (text.size() == 3 && Text::isAsciiDigits(text)) {
            return text;
        }
    }
    return std::nullopt;
}

} // namespace tolm::ApprovalNumber
