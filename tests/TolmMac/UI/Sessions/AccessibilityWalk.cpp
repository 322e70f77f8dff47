#include "AccessibilityWalk.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace tolm::AccessibilityWalk {

namespace {

bool takesTab(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisibleTo(widget->window()) &&
           widget->isEnabled() && widget->isVisible();
}

QString describe(const QWidget* widget) {
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName();
}

} // namespace

QList<QWidget*> tabbable(QWidget* root) {
    QList<QWidget*> found;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (takesTab(child) && child->focusProxy() == nullptr) {
            found.append(child);
        }
    }
    return found;
}

QStringList namelessFocusable(QWidget* root) {
    QStringList nameless;
    for (QWidget* widget : tabbable(root)) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
            nameless.append(describe(widget));
        }
    }
    return nameless;
}

QList<QWidget*> tabCycle(QWidget* root, int limit) {
    root->show();
    root->activateWindow();
    QApplication::setActiveWindow(root);
    const QList<QWidget*> controls = tabbable(root);
    QList<QWidget*> visited;
    if (controls.isEmpty()) {
        return visited;
    }
    QWidget* first = controls.first();
    first->setFocus(Qt::TabFocusReason);
    visited.append(QApplication::focusWidget());
    for (int press = 0; press < limit; ++press) {
        QWidget* current = QApplication::focusWidget();
        QTest::keyClick(current != nullptr ? current : root, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == nullptr || next == visited.first()) {
            break;
        }
        visited.append(next);
    }
    return visited;
}

} // namespace tolm::AccessibilityWalk
