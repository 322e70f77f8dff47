/*
 * Drives real Tab and Escape presses through a widget tree and turns what goes wrong into text
 * that tests compare with an empty string. tabCycle records where focus actually goes and tabbable
 * lists where it ought to go; keyboardProblems compares the two and adds the accessible name
 * check. escapeProblems stands apart and follows a single sheet from open to closed.
 */
#include "AccessibilityWalk.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>

namespace tolm::AccessibilityWalk {

namespace {

// Widgets that take focus by click alone are left out. isVisible() is also false while the window
// itself is not shown, so nothing counts as reachable until root has been shown.
bool takesTab(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisibleTo(widget->window()) &&
           widget->isEnabled() && widget->isVisible();
}

// Looks at the widget itself and then its parents, stopping short of root, so naming root in
// `leftOut` has no effect.
bool insideLeftOut(const QWidget* widget, const QWidget* root, const QStringList& leftOut) {
    for (const QWidget* at = widget; at != nullptr && at != root; at = at->parentWidget()) {
        if (leftOut.contains(at->objectName())) {
            return true;
        }
    }
    return false;
}

// How many separate times focus came to `widget`.
int rounds(const QList<QWidget*>& visited, const QWidget* widget) {
    int count = 0;
    for (qsizetype at = 0; at < visited.size(); ++at) {
        // Counts the start of each unbroken run: for A, A, B, A the answer for A is 2, while A, A,
        // B gives 1.
        if (visited.at(at) == widget && (at == 0 || visited.at(at - 1) != widget)) {
            ++count;
        }
    }
    return count;
}

std::string lines(const QStringList& problems) {
    return problems.join(QLatin1Char('\n')).toStdString();
}

// A plain QLineEdit named projects.search reads "QLineEdit#projects.search"; an unnamed widget
// ends in a bare "#".
QString describe(const QWidget* widget) {
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName();
}

} // namespace

QList<QWidget*> tabbable(QWidget* root) {
    QList<QWidget*> found;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        // Focus given to a widget with a proxy lands on the proxy, which is listed in its own
        // right if it takes Tab.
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
    // Focus only takes hold in an active window, so this must come before setFocus.
    QApplication::setActiveWindow(root);
    const QList<QWidget*> controls = tabbable(root);
    QList<QWidget*> visited;
    if (controls.isEmpty()) {
        return visited;
    }
    QWidget* first = controls.first();
    first->setFocus(Qt::TabFocusReason);
    // Records where focus really landed, which need not be `first` and may be null.
    visited.append(QApplication::focusWidget());
    // The limit ends walks that never return to the start, such as A, B, C, B, C and so on.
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

std::string keyboardProblems(QWidget* root, const QStringList& leftOut) {
    QStringList problems;
    // Must run before tabbable, since it shows root and hidden controls would not be listed.
    const QList<QWidget*> visited = tabCycle(root);
    const QList<QWidget*> controls = tabbable(root);
    for (QWidget* control : controls) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        if (!insideLeftOut(control, root, leftOut) &&
            (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty())) {
            problems.append(QStringLiteral("no accessible name: ") + describe(control));
        }
    }
    QList<QWidget*> reported;
    for (QWidget* widget : visited) {
        // Judges each widget once, however often it was visited. Tab travels through the whole
        // window, so stops outside root are ignored when root is just a part of it.
        if (reported.contains(widget) || (widget != root && !root->isAncestorOf(widget)) ||
            insideLeftOut(widget, root, leftOut)) {
            continue;
        }
        reported.append(widget);
        // Visibility and enabled state are read after the walk has ended, not at the moment focus
        // arrived.
        if (!widget->isVisible()) {
            problems.append(QStringLiteral("Tab lands on a hidden widget: ") + describe(widget));
        }
        if (!widget->isEnabled()) {
            problems.append(QStringLiteral("Tab lands on a disabled widget: ") + describe(widget));
        }
        // A label with links takes one Tab stop per link, one after another.
        if (rounds(visited, widget) > 1) {
            problems.append(QStringLiteral("Tab reaches this twice in one round: ") + describe(widget));
        }
    }
    for (QWidget* control : controls) {
        if (!visited.contains(control) && !insideLeftOut(control, root, leftOut)) {
            problems.append(QStringLiteral("Tab never reaches: ") + describe(control));
        }
    }
    return lines(problems);
}

std::string escapeProblems(QWidget* sheet, QWidget* opener) {
    QStringList problems;
    if (sheet == nullptr || !sheet->isVisible()) {
        return "the sheet is not showing";
    }
    // Closing may delete the sheet; the guarded pointer then turns null, which counts as closed.
    const QPointer<QWidget> open(sheet);
    // A popup takes every key while it shows and leaves focus where it was.
    QWidget* focused = sheet->windowType() == Qt::Popup ? sheet : QApplication::focusWidget();
    if (focused == nullptr || (focused != sheet && !sheet->isAncestorOf(focused))) {
        problems.append(QStringLiteral("focus is not in the sheet but on ") +
                        (focused != nullptr ? describe(focused) : QStringLiteral("nothing")));
        // Escape is still tried on the sheet itself, so misplaced focus and a sheet that will not
        // close can both be reported.
        focused = sheet;
    }
    QTest::keyClick(focused, Qt::Key_Escape);
    QCoreApplication::processEvents();
    if (open && open->isVisible()) {
        problems.append(QStringLiteral("Escape left the sheet open"));
    }
    // A window manager gives activation back to the window beneath; the offscreen platform leaves that to
    // the test. The window then focuses what it last had focused.
    const QWidget* active = QApplication::activeWindow();
    // Activation is restored only when no visible window holds it, so a window that is already
    // active keeps it.
    if (opener != nullptr && (active == nullptr || !active->isVisible())) {
        QApplication::setActiveWindow(opener->window());
    }
    QWidget* after = QApplication::focusWidget();
    if (opener != nullptr && after != opener) {
        problems.append(QStringLiteral("focus went to ") +
                        (after != nullptr ? describe(after) : QStringLiteral("nothing")) +
                        QStringLiteral(" instead of back to ") + describe(opener));
    }
    return lines(problems);
}

} // namespace tolm::AccessibilityWalk
