/*
 * Answers a screen reader's questions about one chat by looking it up afresh in the list's model
 * each time. The item holds just the chat id and a guarded pointer to the list, so row() comes
 * first in nearly every answer, and a missing row yields an empty or invalid one. Actions go back
 * to the list's choose.
 */
#include "TolmMac/UI/Chat/ChatHistoryRowAccessible.h"

#include "TolmMac/UI/Chat/ChatHistoryList.h"
#include "TolmMac/UI/Chat/ChatHistoryListModel.h"

#include <QWidget>
#include <QWindow>

namespace tolm {

ChatHistoryRowAccessible::ChatHistoryRowAccessible(ChatHistoryList* list, QString key)
    : m_list(list)
    , m_key(std::move(key)) {}

// A linear search on each call, as the chat may have moved since the last one. The result is -1
// once the chat is no longer listed or the list widget is destroyed, and the callers pass that -1
// on to rowAt, which must then return null.
int ChatHistoryRowAccessible::row() const {
    return m_list ? m_list->rowModel().rowOf(m_key) : -1;
}

bool ChatHistoryRowAccessible::isValid() const {
    return row() >= 0;
}

QWindow* ChatHistoryRowAccessible::window() const {
    return m_list ? m_list->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ChatHistoryRowAccessible::parent() const {
    return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
}

QString ChatHistoryRowAccessible::text(QAccessible::Text type) const {
    const ChatHistoryRow* shown = m_list ? m_list->rowModel().rowAt(row()) : nullptr;
    if (shown == nullptr) {
        return {};
    }
    switch (type) {
    case QAccessible::Name:
        return shown->title;
    case QAccessible::Description:
        return shown->thread.displayTitle();
    default:
        return {};
    }
}

QRect ChatHistoryRowAccessible::rect() const {
    const int shown = row();
    if (shown < 0) {
        return {};
    }
    // visualRect is in the viewport's coordinates, while accessibility wants screen coordinates,
    // so the corner is mapped and the size kept.
    const QRect place = m_list->visualRect(m_list->rowModel().index(shown));
    return QRect(m_list->viewport()->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State ChatHistoryRowAccessible::state() const {
    QAccessible::State state;
    const int shown = row();
    const ChatHistoryRow* listed = m_list ? m_list->rowModel().rowAt(shown) : nullptr;
    if (listed == nullptr) {
        state.invalid = true;
        return state;
    }
    state.focusable = listed->enabled;
    state.focused = m_list->hasFocus() && m_list->currentIndex().row() == shown;
    state.disabled = !listed->enabled;
    state.selectable = true;
    state.selected = listed->open;
    state.checkable = true;
    state.checked = listed->open;
    state.invisible = !m_list->isVisible();
    // visibleRegion leaves out what parent widgets clip, so a row scrolled out of an enclosing
    // scroll area counts as offscreen too.
    state.offscreen = m_list->viewport()
                          ->visibleRegion()
                          .intersected(m_list->visualRect(m_list->rowModel().index(shown)))
                          .isEmpty();
    return state;
}

void* ChatHistoryRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: the action interface is the second base, so its address differs from that
    // of this object, and a void pointer could not be adjusted later.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList ChatHistoryRowAccessible::actionNames() const {
    const ChatHistoryRow* listed = m_list ? m_list->rowModel().rowAt(row()) : nullptr;
    if (listed == nullptr || !listed->enabled) {
        return {};
    }
    return {pressAction(), toggleAction()};
}

void ChatHistoryRowAccessible::doAction(const QString& actionName) {
    if ((actionName == pressAction() || actionName == toggleAction()) && row() >= 0) {
        m_list->choose(row());
    }
}

} // namespace tolm
