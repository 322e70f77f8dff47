/*
 * Fixes the widget's thickness at one and lets its length follow the layout, then fills its whole
 * rectangle when painted.
 */
#include "TolmMac/UI/Components/Divider.h"

#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>

namespace tolm {

Divider::Divider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    // paintEvent reads the colour each time, so the callback only has to ask for a repaint.
    Theme::bind(this, [this] { update(); });
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::line());
}

} // namespace tolm
