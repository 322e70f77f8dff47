#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace tolm {

class ChatHistoryList;

// One chat of the history list for a screen reader, found by its chat id so that it stays the same item while
// the list changes around it.
class ChatHistoryRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChatHistoryRowAccessible(ChatHistoryList* list, QString key);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    int row() const;

    QPointer<ChatHistoryList> m_list;
    QString m_key;
};

} // namespace tolm
