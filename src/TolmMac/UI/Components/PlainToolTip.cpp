#include "TolmMac/UI/Components/PlainToolTip.h"

#include <QTextDocument>
#include <QWidget>

namespace tolm {

namespace {

// Marks a description that was set here from a tooltip, so that a later plain tooltip takes it away again.
constexpr char fromToolTipKey[] = "tolmDescriptionFromToolTip";

} // namespace

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    const QString shown = plainToolTip(text);
    widget->setToolTip(shown);
    const bool ownDescription =
        !widget->accessibleDescription().isEmpty() && !widget->property(fromToolTipKey).toBool();
    if (ownDescription) {
        return;
    }
    const bool converted = shown != text;
    widget->setAccessibleDescription(converted ? text : QString());
    widget->setProperty(fromToolTipKey, converted);
}

} // namespace tolm
