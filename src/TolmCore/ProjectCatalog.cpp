/*
 * Merges a snapshot's sessions and the saved folders into one sorted project list. In build, each
 * session's working folder and each saved folder goes through normalize, and the result is the
 * key, so different spellings of one folder meet in one project. Sort keys are then computed once
 * per project, and the projects are moved out in key order. displayPath stands apart and only
 * shortens a path for showing.
 */
#include "TolmCore/ProjectCatalog.h"

#include "TolmCore/Text.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace tolm::ProjectCatalog {

namespace {

int compareNames(const QString& left, const QString& right) {
    // QCollator is not safe to share across threads. The C locale would compare code units.
    thread_local const QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C) {
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        }
        QCollator made(locale);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(left, right);
}

// Doubled slashes and "." go away and ".." takes back one component; above the root it stays at the root.
QString standardized(const QString& absolutePath) {
    // Works on the text alone, so symbolic links are not resolved. "/a//b/./../c" collects a and
    // b, drops b at "..", and gives "/a/c"; "/.." gives "/".
    QStringList components;
    for (const QString& component : absolutePath.split(u'/', Qt::SkipEmptyParts)) {
        if (component == u"..") {
            if (!components.isEmpty()) {
                components.removeLast();
            }
        } else if (component != u".") {
            components.append(component);
        }
    }
    return u'/' + components.join(u'/');
}

// Holds what the comparison needs, so that busy() and name() do not run again for each comparison.
// The index leads back to the project.
struct SortKey {
    bool busy = false;
    bool hasSessions = false;
    QString name;
    qsizetype index = 0;
};

} // namespace

QList<ProjectSummary> build(const MacSnapshot& snapshot, const std::optional<QString>& deviceId,
                            const QStringList& savedFolders) {
    QList<ProjectSummary> projects;
    // Holds positions rather than pointers, because appending to the list can move its elements.
    QHash<QString, qsizetype> indexByPath;
    // Finds the project of a path or adds an unsaved one without sessions. The reference holds
    // only until the next append, so it is used at once.
    const auto projectAt = [&](const QString& path) -> ProjectSummary& {
        const auto found = indexByPath.constFind(path);
        if (found != indexByPath.cend()) {
            return projects[*found];
        }
        indexByPath.insert(path, projects.size());
        projects.append(ProjectSummary{path, {}, false});
        return projects.last();
    };

    for (const MacSession& session : snapshot.sessions) {
        if (deviceId && session.deviceId != *deviceId) {
            continue;
        }
        const QString path = normalize(session.cwd);
        if (!path.isEmpty()) {
            projectAt(path).sessions.append(session);
        }
    }
    for (const QString& folder : savedFolders) {
        const QString path = normalize(folder);
        if (!path.isEmpty()) {
            projectAt(path).saved = true;
        }
    }

    QList<SortKey> keys;
    keys.reserve(projects.size());
    for (qsizetype index = 0; index < projects.size(); ++index) {
        const ProjectSummary& project = projects.at(index);
        keys.append({project.busy(), project.knownToConnector(), project.name(), index});
    }
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.busy != b.busy) {
            return a.busy;
        }
        if (a.hasSessions != b.hasSessions) {
            return a.hasSessions;
        }
        if (const int order = compareNames(a.name, b.name); order != 0) {
            return order < 0;
        }
        // Ties end in a stable order, by path.
        return projects.at(a.index).path < projects.at(b.index).path;
    });

    QList<ProjectSummary> sorted;
    sorted.reserve(projects.size());
    for (const SortKey& key : keys) {
        // Projects may be moved from only now: the comparison above still reads their paths to
        // settle ties.
        sorted.append(std::move(projects[key.index]));
    }
    return sorted;
}

QString normalize(const QString& path) {
    const QString trimmed = Text::trimmedWhitespaceAndNewlines(path);
    if (!trimmed.startsWith(u'/') || trimmed.contains(QChar(u'\0'))) {
        return {};
    }
    return standardized(trimmed);
}

QString displayPath(const QString& path, const QString& home) {
    if (home.isEmpty()) {
        return path;
    }
    if (path == home) {
        return QStringLiteral("~");
    }
    // The added slash keeps a sibling folder from matching: with home "/home/a", "/home/a/x"
    // becomes "~/x" but "/home/ab/x" stays whole.
    if (path.startsWith(home + u'/')) {
        return u'~' + path.mid(home.size());
    }
    return path;
}

} // namespace tolm::ProjectCatalog
