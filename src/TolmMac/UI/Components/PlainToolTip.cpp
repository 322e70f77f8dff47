#include "TolmMac/UI/Components/PlainToolTip.h"

#include <QTextDocument>

namespace tolm {

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace tolm
