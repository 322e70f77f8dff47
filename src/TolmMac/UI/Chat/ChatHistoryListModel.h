#pragma once

#include "TolmCore/TolmChatThread.h"
#include "TolmMac/UI/Components/KeyedListModel.h"

namespace tolm {

struct ChatHistoryRow {
    // The chat's id.
    QString key;
    TolmChatThread thread;
    // What the row reads: the open chat's live title, else the chat's listed title.
    QString title;
    bool open = false;
    // Rows cannot be chosen while a reply runs.
    bool enabled = true;

    friend bool operator==(const ChatHistoryRow&, const ChatHistoryRow&) = default;
};

// The chat history's rows, one per listed chat in the store's order, keyed by chat id so that a change to
// one chat redraws only its row.
class ChatHistoryListModel final : public KeyedListModel<ChatHistoryRow> {
    Q_OBJECT

public:
    enum Role { pinnedRole = Qt::UserRole + 1, openRole };

    using KeyedListModel::KeyedListModel;

    void setThreads(const QList<TolmChatThread>& threads, const QString& openID, const QString& openTitle,
                    bool enabled);
    // The row of the chat with this id, or -1.
    int rowOf(const QString& key) const;

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

} // namespace tolm
