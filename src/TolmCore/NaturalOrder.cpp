#include "TolmCore/NaturalOrder.h"

#include <QCollator>
#include <QLocale>

namespace tolm::NaturalOrder {

static QCollator makeCollator(Qt::CaseSensitivity sensitivity) {
    // The C locale makes Qt compare code units and ignore numeric mode.
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(sensitivity);
    return collator;
}

int compare(const QString& left, const QString& right, Qt::CaseSensitivity sensitivity) {
    // QCollator is not safe to share across threads; one per thread and sensitivity.
    thread_local const QCollator insensitive = makeCollator(Qt::CaseInsensitive);
    thread_local const QCollator sensitive = makeCollator(Qt::CaseSensitive);
    return (sensitivity == Qt::CaseInsensitive ? insensitive : sensitive).compare(left, right);
}

bool lessThan(const QString& left, const QString& right) {
    return compare(left, right) < 0;
}

} // namespace tolm::NaturalOrder
