#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class QWidget;

namespace tolm {

// What the user did to a transcript row that must outlive the row's widgets: which task cards show their
// activity and which text is selected. The transcript keeps it, by message id, for rows it lets go far from
// view and gives it back to the row made again for the same message.
class ChatRowViewStates final {
public:
    // Reads the state of `row` before it goes; a row in its first state leaves nothing behind.
    void keep(const QString& messageID, const QWidget& row);
    // Puts back what was kept for the message into its newly made `row`.
    void restore(const QString& messageID, QWidget& row) const;
    void forget(const QString& messageID);
    bool holds(const QString& messageID) const { return m_states.contains(messageID); }

private:
    struct Selection {
        // Which of the row's selectable texts, in the order the row holds them.
        qsizetype text = -1;
        int start = 0;
        int length = 0;
    };
    struct State {
        // The ids of the task cards whose activity is open.
        QSet<QString> openTasks;
        Selection selection;
    };

    QHash<QString, State> m_states;
};

} // namespace tolm
