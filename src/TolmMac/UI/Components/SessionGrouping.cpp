/*
 * Filters sessions by provider and search words, then gathers them under their normalised folder.
 * grouped() splits the query once, makes groups in order of first appearance, and only then sorts
 * the folders and moves busy sessions to the front.
 */
#include "TolmMac/UI/Components/SessionGrouping.h"

#include "TolmCore/ProjectCatalog.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace tolm::SessionGrouping {

QStringList tokens(const QString& query) {
    return query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool matches(const MacSession& session, const QStringList& tokens) {
    if (tokens.isEmpty()) {
        return true;
    }
    // Tokens hold no spaces, so the joining space keeps one from matching across the title's end
    // and the folder's start.
    const QString haystack = (session.displayTitle() + QLatin1Char(' ') + session.cwd).toLower();
    return std::all_of(tokens.cbegin(), tokens.cend(),
                       [&](const QString& token) { return haystack.contains(token); });
}

QString folderName(const QString& key) {
    // The root folder has no last component of its own; like a file path, it is named by itself.
    if (key == QStringLiteral("/")) {
        return key;
    }
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    // "/work/app" gives "app"; a key without a slash, the empty one included, is returned whole.
    return slash < 0 ? key : key.mid(slash + 1);
}

QList<Group> grouped(const QList<MacSession>& sessions, const QString& query,
                     std::optional<AssistantProvider> filter) {
    const QStringList words = tokens(query);
    QList<Group> groups;
    QHash<QString, qsizetype> groupOf;
    for (const MacSession& session : sessions) {
        if ((filter && session.provider != *filter) || !matches(session, words)) {
            continue;
        }
        const QString key = ProjectCatalog::normalize(session.cwd);
        auto found = groupOf.constFind(key);
        if (found == groupOf.cend()) {
            // The hash keeps positions, not pointers, because appending may move the groups in
            // memory.
            found = groupOf.insert(key, groups.size());
            groups.append(Group{key, {}});
        }
        groups[*found].sessions.append(session);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps "/a/app" and "/b/app", which compare equal, in order of first
    // appearance.
    std::stable_sort(groups.begin(), groups.end(), [&](const Group& left, const Group& right) {
        return collator.compare(folderName(left.key), folderName(right.key)) < 0;
    });
    for (Group& group : groups) {
        std::stable_partition(group.sessions.begin(), group.sessions.end(), [](const MacSession& session) {
            return session.state == MacSessionState::busy;
        });
    }
    return groups;
}

QString emptyText(bool linkConnected) {
    return linkConnected ? QStringLiteral("No sessions match.")
                         : QStringLiteral("Sessions appear once this Mac is connected.");
}

} // namespace tolm::SessionGrouping
