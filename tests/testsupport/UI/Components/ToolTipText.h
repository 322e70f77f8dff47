#pragma once

#include <QString>

class QWidget;

namespace tolm::testing {

// What a person reads in the widget's tooltip: markup as Qt renders it, plain text as it is.
QString shownToolTip(const QWidget& widget);

} // namespace tolm::testing
