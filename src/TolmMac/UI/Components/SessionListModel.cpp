/*
 * Flattens groups or plain sessions into SessionListRow values and hands the whole list to
 * setRows() of the keyed base class. Views and delegates then read each row through data(), while
 * flags() tells folder headers from rows that can be chosen. Both look the row up with rowAt() and
 * answer with an empty result when it gives null.
 */
#include "TolmMac/UI/Components/SessionListModel.h"

#include "TolmCore/ProjectCatalog.h"

namespace tolm {

SessionListModel::SessionListModel(QString home, QObject* parent)
    : KeyedListModel(parent)
    , m_home(std::move(home)) {}

void SessionListModel::setGroups(const QList<SessionGrouping::Group>& groups,
                                 const std::optional<QString>& openSessionKey) {
    QList<SessionListRow> rows;
    for (const SessionGrouping::Group& group : groups) {
        // The prefix keeps a folder's key from ever equalling a session's. The last value is true
        // just for the first header, as the list is still empty when it is built.
        rows.append(SessionListRow{QStringLiteral("folder:") + group.key,
                                   SessionListRow::Kind::folder,
                                   SessionGrouping::folderName(group.key),
                                   {},
                                   false,
                                   rows.isEmpty()});
        for (const MacSession& session : group.sessions) {
            const QString key = session.conversationKey();
            rows.append(SessionListRow{QStringLiteral("session:") + key, SessionListRow::Kind::session,
                                       ProjectCatalog::displayPath(session.cwd, m_home), session,
                                       openSessionKey && *openSessionKey == key, false});
        }
    }
    setRows(rows);
}

void SessionListModel::setSessions(const QList<MacSession>& sessions) {
    QList<SessionListRow> rows;
    for (const MacSession& session : sessions) {
        rows.append(SessionListRow{QStringLiteral("session:") + session.conversationKey(),
                                   SessionListRow::Kind::session,
                                   ProjectCatalog::displayPath(session.cwd, m_home), session, false, false});
    }
    setRows(rows);
}

QString SessionListModel::spokenName(const MacSession& session) {
    // One arg() call with all three texts fills the places in a single pass, so a title that
    // contains "%3" stays as it is.
    return QStringLiteral("%1, %2, %3")
        .arg(AssistantProviders::displayName(session.provider), session.displayTitle(),
             MacSessionStates::label(session.state));
}

Qt::ItemFlags SessionListModel::flags(const QModelIndex& index) const {
    const SessionListRow* row = rowAt(index.row());
    if (row == nullptr || row->kind == SessionListRow::Kind::folder) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    const SessionListRow* row = rowAt(index.row());
    if (row == nullptr) {
        return {};
    }
    const bool folder = row->kind == SessionListRow::Kind::folder;
    switch (role) {
    case Qt::DisplayRole:
        return folder ? row->folder : row->session.displayTitle();
    case Qt::AccessibleTextRole:
        return folder ? QStringLiteral("Folder ") + row->folder : spokenName(row->session);
    case kindRole:
        // Enums travel as plain integers, and SessionRowDelegate casts them back.
        return int(row->kind);
    case folderRole:
        return row->folder;
    // A folder row holds a default session, so its state and provider mean nothing; check kindRole
    // first.
    case stateRole:
        return int(row->session.state);
    case providerRole:
        return int(row->session.provider);
    case selectedRole:
        return row->selected;
    case firstFolderRole:
        return row->firstFolder;
    default:
        return {};
    }
}

} // namespace tolm
