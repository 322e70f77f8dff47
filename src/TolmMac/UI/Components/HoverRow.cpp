/*
 * Tracks the pointer through enter and leave events, repainting on each so that a subclass can
 * draw the change.
 */
#include "TolmMac/UI/Components/HoverRow.h"

#include <QKeyEvent>

namespace tolm {

HoverRow::HoverRow(QWidget* parent)
    : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void HoverRow::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverRow::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void HoverRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits the button's usual signals; accepting the event keeps the key from also
        // reaching the parent widget.
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tolm
