#pragma once

#include <QString>
#include <QTextStream>

namespace tolm::gallery {

// Every kind of control the keyboard reaches, drawn while it holds the focus, so the ring can be checked in
// both looks at once.
bool renderFocusSheets(const QString& folder, const QString& look, QTextStream& log);

} // namespace tolm::gallery
