/*
 * Leaves chosen child widgets out of what assistive technology reads while they stay in the widget
 * tree. Two dynamic properties carry the state: one marks a container, the other a hidden child.
 * The factory gives a marked container an interface that filters its children by the second
 * property each time it is asked. A change therefore needs no rebuilding, only a reorder event
 * that tells readers to ask again.
 */
#include "TolmMac/UI/Components/AccessibilityHiding.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <mutex>

namespace tolm::AccessibilityHiding {

namespace {

constexpr char holdsKey[] = "tolmHoldsHideableChildren";
constexpr char hiddenKey[] = "tolmHiddenFromAssistiveTechnology";

// A plain container that reads as its children less those hidden from assistive technology.
class ContainerAccessible final : public QAccessibleWidget {
public:
    explicit ContainerAccessible(QWidget* container)
        : QAccessibleWidget(container, QAccessible::Client) {}

    int childCount() const override { return int(readable().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> children = readable();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The list holds non-const pointers, so const is cast away for the comparison alone. A
        // hidden child is not in the list and gives -1.
        return int(readable().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    QList<QAccessibleInterface*> readable() const {
        QList<QAccessibleInterface*> children;
        for (int index = 0; index < QAccessibleWidget::childCount(); ++index) {
            QAccessibleInterface* child = QAccessibleWidget::child(index);
            // A child with no widget behind it stays in the list, since the hidden property is
            // looked up on widgets only.
            const auto* widget = child != nullptr ? qobject_cast<QWidget*>(child->object()) : nullptr;
            if (child != nullptr && (widget == nullptr || !isHidden(widget))) {
                children.append(child);
            }
        }
        return children;
    }
};

QAccessibleInterface* interfaceOf(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // The mark is read when the interface is created, and Qt then caches that interface, so a mark
    // set later would not replace a plain one.
    if (widget != nullptr && widget->property(holdsKey).toBool()) {
        return new ContainerAccessible(widget);
    }
    return nullptr;
}

} // namespace

void holdHideableChildren(QWidget* container) {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(interfaceOf); });
    container->setProperty(holdsKey, true);
}

void setHidden(QWidget* child, bool hidden) {
    // An unset property reads as false, so showing a child that was never hidden sends no event.
    if (isHidden(child) == hidden) {
        return;
    }
    child->setProperty(hiddenKey, hidden);
    if (QWidget* parent = child->parentWidget()) {
        QAccessibleEvent reordered(parent, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
}

bool isHidden(const QWidget* child) {
    return child->property(hiddenKey).toBool();
}

} // namespace tolm::AccessibilityHiding
