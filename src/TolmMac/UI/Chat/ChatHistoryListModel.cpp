/*
 * Turns the store's chats into rows and answers the view about them. setThreads builds a whole new
 * row list and hands it to the keyed base through setRows. After that, data and flags read one row
 * at a time through rowAt, and rowOf finds a chat again by its id.
 */
#include "TolmMac/UI/Chat/ChatHistoryListModel.h"

#include "TolmMac/UI/Components/PlainToolTip.h"

namespace tolm {

void ChatHistoryListModel::setThreads(const QList<TolmChatThread>& threads, const QString& openID,
                                      const QString& openTitle, bool enabled) {
    QList<ChatHistoryRow> rows;
    rows.reserve(threads.size());
    for (const TolmChatThread& thread : threads) {
        const bool open = thread.id == openID;
        rows.append(
            ChatHistoryRow{thread.id, thread, open ? openTitle : thread.displayTitle(), open, enabled});
    }
    setRows(rows);
}

int ChatHistoryListModel::rowOf(const QString& key) const {
    for (qsizetype row = 0; row < rows().size(); ++row) {
        if (rows().at(row).key == key) {
            return int(row);
        }
    }
    return -1;
}

QVariant ChatHistoryListModel::data(const QModelIndex& index, int role) const {
    const ChatHistoryRow* row = rowAt(index.row());
    if (row == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row->title;
    // The tooltip gives the listed title even for the open chat, so it can differ from the live
    // title in the row.
    case Qt::ToolTipRole:
        return plainToolTip(row->thread.displayTitle());
    case pinnedRole:
        return row->thread.pinned.value_or(false);
    case openRole:
        return row->open;
    default:
        return {};
    }
}

Qt::ItemFlags ChatHistoryListModel::flags(const QModelIndex& index) const {
    const ChatHistoryRow* row = rowAt(index.row());
    // An index without a row gets the same answer as a disabled row: neither enabled nor
    // selectable.
    if (row == nullptr || !row->enabled) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace tolm
