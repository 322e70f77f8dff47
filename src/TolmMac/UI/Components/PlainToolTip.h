#pragma once

#include <QString>

namespace tolm {

// A tooltip that shows its text exactly as written. Qt reads a tooltip as rich text when it looks like
// markup, so such text is converted; any other text is kept as it is, since Qt also uses the tooltip as
// the accessible description.
QString plainToolTip(const QString& text);

} // namespace tolm
