#pragma once

#include <QString>

class QWidget;

namespace tolm {

// A tooltip that shows its text exactly as written. Qt reads a tooltip as rich text when it looks like
// markup, so such text is converted; any other text is kept as it is.
QString plainToolTip(const QString& text);
// Gives the widget the text as its tooltip, shown exactly as written. Qt also hands the tooltip to assistive
// technology as the widget's description; where the tooltip had to be converted, the description is the
// text as written, so a screen reader never reads markup.
void setPlainToolTip(QWidget* widget, const QString& text);

} // namespace tolm
