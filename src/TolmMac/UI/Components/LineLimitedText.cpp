/*
 * Lays the text out with QTextLayout line by line and copies out each line's characters, until the
 * text ends or the last permitted line takes all that remains.
 */
#include "TolmMac/UI/Components/LineLimitedText.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace tolm::LineLimitedText {

QStringList lines(const QString& text, const QFont& font, double width, int maximumLines) {
    QStringList result;
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (result.size() == maximumLines - 1) {
            // Takes all the remaining text, not just this line: with a limit of three and room
            // enough, "a\nb\nc\nd" gives "a", "b" and "c d".
            const QString rest =
                laidOut.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            result.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        result.append(
            laidOut.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    return result;
}

} // namespace tolm::LineLimitedText
