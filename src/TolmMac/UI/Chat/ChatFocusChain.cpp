#include "TolmMac/UI/Chat/ChatFocusChain.h"

#include <QHash>
#include <QWidget>

namespace tolm {

namespace {

bool takesFocus(const QWidget* widget) {
    return widget->focusPolicy() != Qt::NoFocus;
}

// The next widget after `widget` in the chain that takes focus.
QWidget* nextTaker(QWidget* widget) {
    QWidget* next = widget->nextInFocusChain();
    while (next != widget && !takesFocus(next)) {
        next = next->nextInFocusChain();
    }
    return next;
}

} // namespace

void ChatFocusChain::follow(QWidget* anchor, const QList<QWidget*>& views) {
    if (views.isEmpty() || !takesFocus(anchor)) {
        return;
    }
    QHash<const QWidget*, qsizetype> place;
    for (qsizetype index = 0; index < views.size(); ++index) {
        place.insert(views.at(index), index);
    }
    // Each view's takers in the order the chain has them now, found in one walk round the window's chain.
    QList<QList<QWidget*>> takers(views.size());
    QWidget* start = anchor->window();
    for (QWidget* widget = start->nextInFocusChain(); widget != start; widget = widget->nextInFocusChain()) {
        if (!takesFocus(widget)) {
            continue;
        }
        for (const QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget()) {
            const auto found = place.constFind(at);
            if (found != place.constEnd()) {
                takers[*found].append(widget);
                break;
            }
        }
    }
    QWidget* previous = anchor;
    for (const QList<QWidget*>& own : std::as_const(takers)) {
        for (QWidget* widget : own) {
            if (nextTaker(previous) != widget) {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
    }
}

} // namespace tolm
