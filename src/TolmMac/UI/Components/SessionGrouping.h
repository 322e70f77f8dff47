#pragma once

#include "TolmCore/MacSession.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The sessions page's list: the sessions that pass the search and the assistant filter, grouped by folder.
namespace tolm::SessionGrouping {

struct Group {
    // The normalised folder, empty for sessions without an absolute folder.
    QString key;
    QList<MacSession> sessions;

    friend bool operator==(const Group&, const Group&) = default;
};

// The query lower-cased and split at spaces (U+0020 only), without empty pieces.
QStringList tokens(const QString& query);
// Every token is in the lower-cased title, a space and the raw folder.
bool matches(const MacSession& session, const QStringList& tokens);
// Folders ordered by their last path component (case-insensitively, in the user's locale); within a folder
// working sessions first, otherwise in snapshot order.
QList<Group> grouped(const QList<MacSession>& sessions, const QString& query,
                     std::optional<AssistantProvider> filter);
// The folder's last path component, shown as the group's header.
QString folderName(const QString& key);
QString emptyText(bool linkConnected);

} // namespace tolm::SessionGrouping
