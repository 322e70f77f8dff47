#include "TolmMac/UI/Chat/FileSizeText.h"

#include <cmath>

namespace tolm::FileSizeText {

namespace {

// The value in a unit with at most `decimals` decimals, trailing zeros dropped.
QString inUnit(double value, int decimals, const char* unit) {
    QString number = QString::number(value, 'f', decimals);
    if (number.contains(u'.')) {
        while (number.endsWith(u'0')) {
            number.chop(1);
        }
        if (number.endsWith(u'.')) {
            number.chop(1);
        }
    }
    return number + u' ' + QLatin1String(unit);
}

} // namespace

QString format(qint64 bytes) {
    if (bytes <= 0) {
        return QStringLiteral("Zero KB");
    }
    if (bytes == 1) {
        return QStringLiteral("1 byte");
    }
    if (bytes < 1000) {
        return QStringLiteral("%1 bytes").arg(bytes);
    }
    struct Unit {
        double size;
        int decimals;
        const char* name;
    };
    static constexpr Unit units[] = {{1e3, 0, "KB"}, {1e6, 1, "MB"}, {1e9, 2, "GB"}, {1e12, 2, "TB"}};
    const double value = double(bytes);
    for (std::size_t index = 0; index + 1 < std::size(units); ++index) {
        const Unit& unit = units[index];
        const double scale = std::pow(10.0, unit.decimals);
        // A value that rounds up to a thousand is shown in the next unit ("1 MB", not "1000 KB").
        if (std::round(value / unit.size * scale) / scale < 1000) {
            return inUnit(value / unit.size, unit.decimals, unit.name);
        }
    }
    const Unit& last = units[std::size(units) - 1];
    return inUnit(value / last.size, last.decimals, last.name);
}

} // namespace tolm::FileSizeText
