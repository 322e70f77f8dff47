/*
 * Extends Qt's application interface with the visible popup windows, numbered after the windows Qt
 * already lists. One list, gathered anew on each call, backs the count, the lookup by index and
 * the reverse lookup, so the three agree as long as no popup opens or closes between calls.
 * Installing registers a factory that supplies both this interface and a window role for plain
 * popups.
 */
#include "TolmMac/UI/Components/ApplicationAccessible.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <QWindow>

#include <algorithm>
#include <mutex>

namespace tolm {

namespace {

// Menus are reached through their menu bars and a combo box's list through the combo box.
bool listedPopup(const QObject* object) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    // The combo box's list container is a private Qt class, so it is matched by its class name
    // instead of a cast.
    return widget != nullptr && widget->isWindow() && widget->windowType() == Qt::Popup &&
           qobject_cast<const QMenu*>(widget) == nullptr && !widget->inherits("QComboBoxPrivateContainer");
}

QAccessibleInterface* interfaceOf(const QString& className, QObject* object) {
    if (object == QCoreApplication::instance()) {
        return new ApplicationAccessible;
    }
    // Asked at the level of the plain container class, so that a popup list or editor keeps its own reading.
    if ((className == QLatin1String("QWidget") || className == QLatin1String("QFrame")) &&
        listedPopup(object)) {
        // The cast holds because listedPopup has already found the object to be a widget.
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void ApplicationAccessible::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        QAccessible::installFactory(interfaceOf);
        QObject* application = QCoreApplication::instance();
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(application);
        // An interface made before the factory was installed stays in Qt's cache and would go on
        // being returned. Deleting it there makes the next query build a new one through the
        // factory.
        if (read != nullptr && dynamic_cast<ApplicationAccessible*>(read) == nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(read));
            QAccessible::queryAccessibleInterface(application);
        }
    });
}

QList<QAccessibleInterface*> ApplicationAccessible::popups() {
    QList<QAccessibleInterface*> found;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() != Qt::Popup || !window->isVisible()) {
            continue;
        }
        QAccessibleInterface* root = window->accessibleRoot();
        if (root != nullptr && listedPopup(root->object())) {
            found.append(root);
        }
    }
    return found;
}

int ApplicationAccessible::childCount() const {
    return QAccessibleApplication::childCount() + int(popups().size());
}

QAccessibleInterface* ApplicationAccessible::child(int index) const {
    const int windows = QAccessibleApplication::childCount();
    // With two windows and one popup, index 2 becomes popup 0, while index 3 is past the end and
    // value() gives null. A negative index goes to the base class.
    if (index < windows) {
        return QAccessibleApplication::child(index);
    }
    return popups().value(index - windows);
}

int ApplicationAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const int index = QAccessibleApplication::indexOfChild(child);
    if (index >= 0) {
        return index;
    }
    const QList<QAccessibleInterface*> shown = popups();
    const auto popup = std::find(shown.begin(), shown.end(), child);
    // The offset mirrors child(): after two windows, the first popup has index 2 + 0 = 2.
    return popup == shown.end() ? -1 : QAccessibleApplication::childCount() + int(popup - shown.begin());
}

} // namespace tolm
