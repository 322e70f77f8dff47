#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

namespace tolm::AccessibilityWalk {

// Describes (class and object name) every visible control under root that takes keyboard focus and has no
// accessible name.
QStringList namelessFocusable(QWidget* root);
// Shows root as an active window, then presses Tab from its first control until focus comes back round; the
// widgets focus visited, in order. Stops after limit presses.
QList<QWidget*> tabCycle(QWidget* root, int limit = 200);
// The visible, enabled controls under root that Tab should reach.
QList<QWidget*> tabbable(QWidget* root);

} // namespace tolm::AccessibilityWalk
