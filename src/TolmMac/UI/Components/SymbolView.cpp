/*
 * Shows one symbol in a fixed square and repaints it when the symbol, colour or theme changes. The
 * colour is stored as a name and resolved in paintEvent(), so a new appearance needs no stored
 * state to change. The symbol and colour name are mirrored in dynamic properties, which the
 * setters keep in step with the members.
 */
#include "TolmMac/UI/Components/SymbolView.h"

#include "TolmMac/UI/Components/SymbolIcons.h"

#include <QPainter>

#include <cmath>

namespace tolm {

SymbolView::SymbolView(const QString& symbol, double pixelSize, Theme::Name color, QWidget* parent)
    : SymbolView(symbol, pixelSize, color, QFont::Normal, parent) {}

SymbolView::SymbolView(const QString& symbol, double pixelSize, Theme::Name color, QFont::Weight weight,
                       QWidget* parent)
    : QWidget(parent)
    , m_size(pixelSize)
    , m_color(color)
    , m_weight(weight) {
    // Widgets have whole-pixel sizes, so 12.5 takes a 13-pixel square while the picture is still
    // drawn at 12.5.
    setFixedSize(int(std::ceil(pixelSize)), int(std::ceil(pixelSize)));
    setSymbol(symbol);
    setProperty("themeColor", Theme::nameText(color));
    Theme::bind(this, [this] { update(); });
}

void SymbolView::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    setProperty("symbol", symbol);
    update();
}

void SymbolView::setColor(Theme::Name color) {
    m_color = color;
    setProperty("themeColor", Theme::nameText(color));
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SymbolIcons::paint(painter, m_symbol, QRectF(0, 0, m_size, m_size), Theme::color(m_color), m_weight);
}

} // namespace tolm
