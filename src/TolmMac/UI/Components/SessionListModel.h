#pragma once

#include "TolmMac/UI/Components/KeyedListModel.h"
#include "TolmMac/UI/Components/SessionGrouping.h"

#include <optional>

namespace tolm {

struct SessionListRow {
    enum class Kind { folder, session };

    QString key;
    Kind kind = Kind::session;
    // The folder's name for a folder row; the session's folder as shown for a session row.
    QString folder;
    MacSession session;
    bool selected = false;
    bool firstFolder = false;

    friend bool operator==(const SessionListRow&, const SessionListRow&) = default;
};

// The sessions page's list as rows: each folder's header, then its sessions.
class SessionListModel final : public KeyedListModel<SessionListRow> {
    Q_OBJECT

public:
    enum Role {
        kindRole = Qt::UserRole + 1,
        folderRole,
        stateRole,
        providerRole,
        selectedRole,
        firstFolderRole
    };

    explicit SessionListModel(QString home, QObject* parent = nullptr);

    void setGroups(const QList<SessionGrouping::Group>& groups, const std::optional<QString>& openSessionKey);
    // Session rows alone, none selected, for lists without folder headers.
    void setSessions(const QList<MacSession>& sessions);
    QVariant data(const QModelIndex& index, int role) const override;
    // Folder headers cannot be chosen, so keyboard moves pass over them.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Row accessible names: "<provider>, <title>, <state>".
    static QString spokenName(const MacSession& session);

private:
    QString m_home;
};

} // namespace tolm
