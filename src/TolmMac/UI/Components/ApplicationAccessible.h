#pragma once

#include <QAccessibleObject>

namespace tolm {

// The application as assistive technology reads it: its windows and, while they show, its own popup windows
// (the menu-bar panel, popovers), which Qt leaves out since it reaches menus through their menu bars. A plain
// popup reads as a window.
class ApplicationAccessible final : public QAccessibleApplication {
public:
    // Makes the application read through this interface, also when it was read before; the first call
    // installs it.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    static QList<QAccessibleInterface*> popups();
};

} // namespace tolm
