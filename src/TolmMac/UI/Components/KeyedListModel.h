/*
 * Holds a list of keyed rows and edits it in place until it equals a new list, so views see
 * removals, moves, insertions and changes rather than a reset. `setRows` drops repeated keys,
 * removes the rows whose key is gone, then walks the new list from the front; after each step the
 * rows up to that position are final. Removal has to come first, since the walk takes it that no
 * leftover key remains.
 */
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

namespace tolm {

// A list model over rows that each carry a key. `setRows` turns the current rows into the new ones with the
// fewest model changes it can find cheaply: rows whose key left are removed, new keys inserted, moved keys
// moved, and only rows whose value changed reported as changed, so views redo only those rows.
template <typename Row> class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    const QList<Row>& rows() const { return m_rows; }
    const Row* rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }

    // A key that comes twice keeps its first row.
    void setRows(const QList<Row>& given) {
        QSet<QString> nextKeys;
        nextKeys.reserve(given.size());
        QList<Row> unique;
        for (qsizetype index = 0; index < given.size(); ++index) {
            if (nextKeys.contains(given.at(index).key)) {
                // The copy is made only at the first repeat; a list without repeats is used as
                // given. For keys A, B, A, C it starts as A, B at index 2, and C is appended
                // after.
                if (unique.isEmpty()) {
                    unique = given.first(index);
                }
                continue;
            }
            nextKeys.insert(given.at(index).key);
            if (!unique.isEmpty()) {
                unique.append(given.at(index));
            }
        }
        const QList<Row>& next = unique.isEmpty() ? given : unique;
        removeRowsNotIn(nextKeys);
        QSet<QString> currentKeys;
        currentKeys.reserve(m_rows.size());
        for (const Row& row : std::as_const(m_rows)) {
            currentKeys.insert(row.key);
        }
        for (qsizetype index = 0; index < next.size(); ++index) {
            const Row& wanted = next.at(index);
            if (index < m_rows.size() && m_rows.at(index).key == wanted.key) {
                replace(index, wanted);
                continue;
            }
            // Rows before `index` are final and keys are unique, so a key that is present but not
            // at `index` lies further down, and the search cannot run off the end. Turning A, B, C
            // into C, A, B moves C from 2 to 0, after which A and B match.
            if (currentKeys.contains(wanted.key)) {
                qsizetype from = index + 1;
                while (m_rows.at(from).key != wanted.key) {
                    ++from;
                }
                beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(index));
                Row moved = m_rows.takeAt(from);
                m_rows.insert(index, std::move(moved));
                endMoveRows();
                replace(index, wanted);
                continue;
            }
            // Neighbouring new keys go in as one insertion, so views get one signal for the run.
            qsizetype end = index + 1;
            while (end < next.size() && !currentKeys.contains(next.at(end).key)) {
                ++end;
            }
            beginInsertRows(QModelIndex(), int(index), int(end - 1));
            for (qsizetype inserted = index; inserted < end; ++inserted) {
                m_rows.insert(inserted, next.at(inserted));
            }
            endInsertRows();
            index = end - 1;
        }
    }

private:
    void replace(qsizetype index, const Row& wanted) {
        if (!(m_rows.at(index) == wanted)) {
            m_rows[index] = wanted;
            const QModelIndex changed = this->index(int(index));
            Q_EMIT dataChanged(changed, changed);
        }
    }

    void removeRowsNotIn(const QSet<QString>& keys) {
        // Going from the end keeps the indices still to be visited valid. With only B kept of A,
        // B, C, D, rows 2 to 3 go first, then row 0.
        for (qsizetype last = m_rows.size() - 1; last >= 0;) {
            if (keys.contains(m_rows.at(last).key)) {
                --last;
                continue;
            }
            qsizetype first = last;
            while (first > 0 && !keys.contains(m_rows.at(first - 1).key)) {
                --first;
            }
            beginRemoveRows(QModelIndex(), int(first), int(last));
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }
    }

    QList<Row> m_rows;
};

} // namespace tolm
