#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes one PNG per sheet and look into folder; false when a file could not be written or a group of
// sheets wrote nothing.
bool renderAll(const QString& folder, QTextStream& log);

} // namespace tolm::gallery
