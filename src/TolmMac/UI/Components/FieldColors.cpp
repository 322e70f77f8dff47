/*
 * Writes theme colours into a widget's own palette, keeping the roles it does not set.
 */
#include "TolmMac/UI/Components/FieldColors.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPalette>
#include <QWidget>

namespace tolm::FieldColors {

void applyText(QWidget& field) {
    QPalette colors = field.palette();
    colors.setColor(QPalette::Text, Theme::ink());
    colors.setColor(QPalette::PlaceholderText, Theme::tertiary());
    colors.setColor(QPalette::Highlight, Theme::selection());
    colors.setColor(QPalette::HighlightedText, Theme::ink());
    field.setPalette(colors);
}

void apply(QWidget& field) {
    QPalette colors = field.palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    field.setPalette(colors);
    // applyText starts from the palette just set, so the clear base survives; the colours are
    // those of the moment of the call.
    applyText(field);
}

} // namespace tolm::FieldColors
