#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace tolm {

class ChatHistoryList;

// The chat history list as a screen reader sees it: a list whose items are the chats, each named by the
// title its row shows, checked while open, and chosen by a press or a toggle as a click chooses it.
class ChatHistoryListAccessible final : public QAccessibleWidget {
public:
    explicit ChatHistoryListAccessible(ChatHistoryList* list);
    ~ChatHistoryListAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    ChatHistoryList* list() const;
    // Lets go of the items of chats no longer listed.
    void forgetGone();

    // The item of each chat asked for, by chat id.
    mutable QHash<QString, QAccessible::Id> m_items;
    QMetaObject::Connection m_rowsRemoved;
    QMetaObject::Connection m_reset;
};

} // namespace tolm
