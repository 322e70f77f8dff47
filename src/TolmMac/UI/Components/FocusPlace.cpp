/*
 * Notes the focused control by name and by position before a rebuild, then looks for its
 * counterpart afterwards. Both steps number the controls through tabbable, so a position taken in
 * one is meaningful in the other.
 */
#include "TolmMac/UI/Components/FocusPlace.h"

#include <QWidget>

namespace tolm {

namespace {

bool takesTab(const QWidget* widget, const QWidget* content) {
    // Visibility is judged relative to content, so controls still count while content itself is
    // hidden.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
           widget->isVisibleTo(content);
}

QList<QWidget*> tabbable(QWidget* content) {
    QList<QWidget*> found;
    if (takesTab(content, content)) {
        found.append(content);
    }
    for (QWidget* child : content->findChildren<QWidget*>()) {
        if (takesTab(child, content)) {
            found.append(child);
        }
    }
    return found;
}

} // namespace

FocusPlace FocusPlace::within(QWidget* content) {
    FocusPlace place;
    if (content == nullptr) {
        return place;
    }
    QWidget* focused = content->window()->focusWidget();
    if (focused == nullptr || !content->isAncestorOf(focused)) {
        return place;
    }
    // A focused widget that does not take Tab is not in the list; its -1 becomes 0 so that the
    // place still counts as held.
    place.m_order = std::max(0, static_cast<int>(tabbable(content).indexOf(focused)));
    // Climbs to the nearest named widget below content; m_onNamed records whether that is the
    // focused control itself.
    for (QWidget* holder = focused; holder != nullptr && holder != content; holder = holder->parentWidget()) {
        if (!holder->objectName().isEmpty()) {
            place.m_name = holder->objectName();
            place.m_onNamed = holder == focused;
            break;
        }
    }
    return place;
}

void FocusPlace::restoreIn(QWidget* content) const {
    if (!held() || content == nullptr) {
        return;
    }
    QWidget* target = nullptr;
    if (!m_name.isEmpty()) {
        if (QWidget* named = content->findChild<QWidget*>(m_name)) {
            const QList<QWidget*> inside = tabbable(named);
            if (m_onNamed && inside.contains(named)) {
                target = named;
            } else if (!inside.isEmpty()) {
                target = inside.first();
            }
        }
    }
    if (target == nullptr) {
        const QList<QWidget*> controls = tabbable(content);
        if (controls.isEmpty()) {
            return;
        }
        // With fewer controls than before, the last one is used: position 4 among 3 controls gives
        // index 2.
        target = controls.at(std::min(m_order, static_cast<int>(controls.size()) - 1));
    }
    target->setFocus(Qt::OtherFocusReason);
}

} // namespace tolm
