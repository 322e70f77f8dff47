/*
 * Reads a widget's tooltip back as plain text, so a test can compare words without matching the
 * markup.
 */
#include "testsupport/UI/Components/ToolTipText.h"

#include <QTextDocument>
#include <QWidget>

namespace tolm::testing {

QString shownToolTip(const QWidget& widget) {
    const QString tip = widget.toolTip();
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace tolm::testing
