/*
 * Wraps items into lines with a single routine, arrange, which either only measures or also places
 * them. Height queries and real placement therefore break lines at the same points for the same
 * width.
 */
#include "TolmMac/UI/Components/FlowLayout.h"

#include <QWidget>

namespace tolm {

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // takeAt returns null once the list is empty, which ends the loop. The layout owns its items,
    // but deleting a widget's item leaves the widget alone.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        width += (width > 0 ? m_gap : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return QSize(width, height);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    struct Placed {
        QLayoutItem* item;
        QSize size;
        int x;
    };
    int y = rect.y();
    // A line's items wait here until it is complete, because centring them needs the height of the
    // tallest.
    QList<Placed> line;
    int lineHeight = 0;
    int x = rect.x();
    const auto finishLine = [&] {
        if (apply) {
            for (const Placed& placed : line) {
                const int top = y + (lineHeight - placed.size.height()) / 2;
                placed.item->setGeometry(QRect(QPoint(placed.x, top), placed.size));
            }
        }
        y += lineHeight;
        line.clear();
        lineHeight = 0;
        x = rect.x();
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        // An item wider than the row is narrowed to it, so it fits on a line of its own.
        QSize size = item->sizeHint().boundedTo(QSize(rect.width(), QWIDGETSIZE_MAX));
        // QRect::right() is one less than the far edge, hence the + 1. With width 100, gap 10 and
        // items of 40, 40 and 30, the third would start at 100 and end at 130, so it wraps.
        if (!line.isEmpty() && x + size.width() > rect.right() + 1) {
            finishLine();
            y += m_gap;
        }
        line.append({item, size, x});
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + m_gap;
    }
    if (!line.isEmpty()) {
        finishLine();
    }
    return y - rect.y();
}

} // namespace tolm
