/*
 * Presents the list to assistive technology with one child per model row. Children are made on
 * first request and remembered in m_items by row key, not by position, so a row that moves keeps
 * its interface. Qt's registry holds the interfaces and m_items only their ids, so they are
 * deleted through the registry when rows go or the list's interface is destroyed.
 */
#include "TolmMac/UI/Chat/ChatHistoryListAccessible.h"

#include "TolmMac/UI/Chat/ChatHistoryList.h"
#include "TolmMac/UI/Chat/ChatHistoryListModel.h"
#include "TolmMac/UI/Chat/ChatHistoryRowAccessible.h"

namespace tolm {

ChatHistoryListAccessible::ChatHistoryListAccessible(ChatHistoryList* list)
    : QAccessibleWidget(list, QAccessible::List) {
    m_rowsRemoved =
        QObject::connect(&list->rowModel(), &QAbstractItemModel::rowsRemoved, list, [this] { forgetGone(); });
    m_reset =
        QObject::connect(&list->rowModel(), &QAbstractItemModel::modelReset, list, [this] { forgetGone(); });
}

// The connections have the list as context and capture this, so they would outlive this object and
// call into it if they were not cut here.
ChatHistoryListAccessible::~ChatHistoryListAccessible() {
    QObject::disconnect(m_rowsRemoved);
    QObject::disconnect(m_reset);
    for (const QAccessible::Id id : std::as_const(m_items)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

ChatHistoryList* ChatHistoryListAccessible::list() const {
    return static_cast<ChatHistoryList*>(widget());
}

// Runs after the model has changed, so a key it no longer finds belongs to a removed row. This
// also serves a reset, where rows whose keys are still present keep their interfaces. The iterator
// comes from erase after a removal, as the old one is then invalid.
void ChatHistoryListAccessible::forgetGone() {
    for (auto item = m_items.begin(); item != m_items.end();) {
        if (list()->rowModel().rowOf(item.key()) < 0) {
            QAccessible::deleteAccessibleInterface(item.value());
            item = m_items.erase(item);
        } else {
            ++item;
        }
    }
}

int ChatHistoryListAccessible::childCount() const {
    return list()->rowModel().rowCount();
}

// Gives null for an index without a row. Otherwise the cached id is looked up, or a new interface
// registered under the row's key, so repeated requests give the same object.
QAccessibleInterface* ChatHistoryListAccessible::child(int index) const {
    const ChatHistoryRow* row = list()->rowModel().rowAt(index);
    if (row == nullptr) {
        return nullptr;
    }
    auto found = m_items.constFind(row->key);
    if (found == m_items.constEnd()) {
        found = m_items.insert(row->key, QAccessible::registerAccessibleInterface(
                                             new ChatHistoryRowAccessible(list(), row->key)));
    }
    return QAccessible::accessibleInterface(*found);
}

// Searches only interfaces already made by child(), comparing pointers; the row comes from the
// model at that moment, so it is right even after a move. Anything else gives -1.
int ChatHistoryListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr || child->role() != QAccessible::ListItem) {
        return -1;
    }
    for (auto item = m_items.constBegin(); item != m_items.constEnd(); ++item) {
        if (QAccessible::accessibleInterface(item.value()) == child) {
            return list()->rowModel().rowOf(item.key());
        }
    }
    return -1;
}

QAccessibleInterface* ChatHistoryListAccessible::childAt(int x, int y) const {
    // Accessibility passes screen coordinates, while indexAt expects those of the viewport.
    const QPoint point = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(point);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* ChatHistoryListAccessible::focusChild() const {
    // The current index stays set when focus leaves the list, so focus has to be checked as well.
    if (list()->hasFocus() && list()->currentIndex().isValid()) {
        return child(list()->currentIndex().row());
    }
    return nullptr;
}

} // namespace tolm
