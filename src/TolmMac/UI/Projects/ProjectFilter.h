#pragma once

#include "TolmCore/ProjectSummary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolm::ProjectFilter {

// The query's words, split at every white-space character; neither trimmed nor lower-cased.
QStringList tokens(const QString& query);

// The projects whose full path holds every word of the query, ignoring case, in their given order; all of
// them when the query has no words.
QList<ProjectSummary> filtered(const QList<ProjectSummary>& projects, const QString& query);

// The project with the selected path among the shown ones, else the first shown one.
std::optional<ProjectSummary> selected(const QList<ProjectSummary>& shown,
                                       const std::optional<QString>& selectedPath);

} // namespace tolm::ProjectFilter
