#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <string>

namespace tolm::AccessibilityWalk {

// Describes (class and object name) every visible control under root that takes keyboard focus and has no
// accessible name.
QStringList namelessFocusable(QWidget* root);
// Shows root as an active window, then presses Tab from its first control until focus comes back round; the
// widgets focus visited, in order. Stops after limit presses.
QList<QWidget*> tabCycle(QWidget* root, int limit = 200);
// The visible, enabled controls under root that Tab should reach.
QList<QWidget*> tabbable(QWidget* root);
// What a keyboard or screen-reader user would trip on under root, one line each: a control without a name, a
// control Tab never reaches or reaches twice in one round, focus landing on a hidden or disabled widget.
// One line per problem, empty when every control is named and Tab visits each once. Shows root as an active
// window. Controls inside a widget named in `leftOut` (a part with tests of its own) are passed through but
// not judged.
std::string keyboardProblems(QWidget* root, const QStringList& leftOut = {});
// Presses Escape where focus is inside an open sheet, popup or panel and says what went wrong: the sheet
// still showing, or focus not back on `opener`, the control it was opened from (none: not checked).
std::string escapeProblems(QWidget* sheet, QWidget* opener);

} // namespace tolm::AccessibilityWalk
