/*
 * Paints a rounded, raised panel behind a vertical layout that callers fill, with the padding
 * applied as the layout's margins.
 */
#include "TolmMac/UI/Components/Card.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tolm {

namespace {

constexpr double cornerRadius = 14;

} // namespace

Card::Card(double padding, QWidget* parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_layout(new QVBoxLayout(this)) {
    // Layout margins are whole pixels: a padding of 17.5 gives margins of 18, while padding()
    // still returns 17.5.
    const int inset = int(std::round(padding));
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Theme::bind(this, [this] { update(); });
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(fill, Theme::raised());
    QPainterPath border;
    // A 1 pixel line is centred on its path, so an inset of 0.5 keeps it wholly inside the widget.
    // The radius drops from 14 to 13.5 to keep the curve parallel to that of the fill.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                          cornerRadius - 0.5);
    painter.strokePath(border, QPen(Theme::line(), 1));
}

} // namespace tolm
