#pragma once

#include "TolmMac/App/LocalStats.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tolm::ProfileFigures {

struct Figure {
    QString value;
    QString label;
    friend bool operator==(const Figure&, const Figure&) = default;
};

// The five usage figures in their order on screen.
QList<Figure> of(const LocalStats& stats, const QDate& today);
// "0 days", "1 day", "2 days".
QString days(int count);

} // namespace tolm::ProfileFigures
