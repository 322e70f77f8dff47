/*
 * Cuts a typed query into words, keeps the projects whose path matches them, and picks one of
 * those left as the selection.
 */
#include "TolmMac/UI/Projects/ProjectFilter.h"

#include <algorithm>

namespace tolm::ProjectFilter {

QStringList tokens(const QString& query) {
    QStringList words;
    QString word;
    for (const QChar character : query) {
        if (character.isSpace()) {
            // Runs of spaces, and spaces at the start, add no empty word: " a  b" gives "a" and
            // "b".
            if (!word.isEmpty()) {
                words.append(word);
                word.clear();
            }
        } else {
            word.append(character);
        }
    }
    // A query that ends without a space still has its last word open here.
    if (!word.isEmpty()) {
        words.append(word);
    }
    return words;
}

QList<ProjectSummary> filtered(const QList<ProjectSummary>& projects, const QString& query) {
    const QStringList words = tokens(query);
    if (words.isEmpty()) {
        return projects;
    }
    QList<ProjectSummary> kept;
    for (const ProjectSummary& project : projects) {
        // Words match in any order and inside names: "app co" keeps /Code/MyApp.
        const bool matches = std::all_of(words.begin(), words.end(), [&project](const QString& word) {
            return project.path.contains(word, Qt::CaseInsensitive);
        });
        if (matches) {
            kept.append(project);
        }
    }
    return kept;
}

std::optional<ProjectSummary> selected(const QList<ProjectSummary>& shown,
                                       const std::optional<QString>& selectedPath) {
    // A selected path that the filter hides is left as it is, so it wins again once its project is
    // shown.
    if (selectedPath) {
        for (const ProjectSummary& project : shown) {
            if (project.path == *selectedPath) {
                return project;
            }
        }
    }
    if (shown.isEmpty()) {
        return std::nullopt;
    }
    return shown.first();
}

} // namespace tolm::ProjectFilter
