#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Writes one PNG per sheet and look into folder; false when a file could not be written.
bool renderAll(const QString& folder, QTextStream& log);

} // namespace tolm::gallery
