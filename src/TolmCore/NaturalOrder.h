#pragma once

#include <QString>

namespace tolm::NaturalOrder {

// Locale-aware comparison in which runs of digits compare by their value ("file 9" before "file 10").
// Negative, zero or positive, as with std::strcmp.
int compare(const QString& left, const QString& right, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);
bool lessThan(const QString& left, const QString& right);

} // namespace tolm::NaturalOrder
