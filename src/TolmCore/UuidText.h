#pragma once

#include <QString>

namespace tolm::UuidText {

// A new random UUID as 36 characters, upper case (8-4-4-4-12).
QString createUppercase();
QString createLowercase();
// True for 36 characters in the 8-4-4-4-12 layout of hexadecimal digits, either case.
bool isValid(const QString& text);

} // namespace tolm::UuidText
