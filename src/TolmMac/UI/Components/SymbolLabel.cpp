/*
 * Lays out a symbol beside wrapping text and reports the text as the accessible name of the pair.
 * The two child widgets hold the symbol and the text and do the drawing; this class only aligns
 * them and passes calls on. Text should be changed through setText() here, since changing it on
 * the label alone leaves the accessible name behind.
 */
#include "TolmMac/UI/Components/SymbolLabel.h"

#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>

namespace tolm {

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, double pixelSize, Theme::Name color,
                         QFont::Weight weight, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(symbol, pixelSize, color))
    , m_label(new ThemedLabel(text, pixelSize, color, weight)) {
    // The children are made without a parent; adding them to this widget's layout makes the widget
    // their owner.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The symbol sits on the first line of the text.
    auto* symbolColumn = new QVBoxLayout;
    // Half the difference between line height and symbol size centres the symbol on the first
    // line: 17 and 13 give a top margin of 2. The stretch below holds it there when the text
    // wraps.
    symbolColumn->setContentsMargins(0, (m_label->fontMetrics().height() - int(pixelSize)) / 2, 0, 0);
    symbolColumn->addWidget(m_symbol);
    symbolColumn->addStretch(1);
    row->addLayout(symbolColumn);
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    setAccessibleName(text);
}

QString SymbolLabel::text() const {
    return m_label->text();
}

void SymbolLabel::setText(const QString& text) {
    m_label->setText(text);
    setAccessibleName(text);
}

QString SymbolLabel::symbol() const {
    return m_symbol->symbol();
}

} // namespace tolm
