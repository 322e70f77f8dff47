#pragma once

class QWidget;

namespace tolm::AccessibilityHiding {

// Lets the container leave out of what assistive technology reads those of its child widgets that are
// hidden with setHidden. Call before the container is first read, usually in its constructor.
void holdHideableChildren(QWidget* container);
// Hides the child widget of such a container, and everything in it, from assistive technology (or shows
// it again), whether or not it is on screen.
void setHidden(QWidget* child, bool hidden);
bool isHidden(const QWidget* child);

} // namespace tolm::AccessibilityHiding
