/*
 * Creates random UUID texts and checks the layout of received ones; isValid() does not look at the
 * version or variant digits.
 */
#include "TolmCore/UuidText.h"

#include <QUuid>

namespace tolm::UuidText {

QString createLowercase() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString createUppercase() {
    return createLowercase().toUpper();
}

bool isValid(const QString& text) {
    if (text.size() != 36) {
        return false;
    }
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at indexes 8, 13, 18 and 23.
        if (index == 8 || index == 13 || index == 18 || index == 23) {
            if (character != u'-') {
                return false;
            }
            continue;
        }
        // Only ASCII characters count; digits of other scripts are refused.
        const bool hex = (character >= u'0' && character <= u'9') ||
                         (character >= u'a' && character <= u'f') || (character >= u'A' && character <= u'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

} // namespace tolm::UuidText
