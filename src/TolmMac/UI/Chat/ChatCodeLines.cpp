/*
 * Measures code by counting line breaks and finding the widest line, then derives a block's height
 * from both. Growth continues from the start of the last line, so earlier lines are not measured
 * again.
 */
#include "TolmMac/UI/Chat/ChatCodeLines.h"

#include "TolmMac/UI/Chat/ChatCodeStyle.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace tolm {

ChatCodeLines ChatCodeLines::of(const QString& code) {
    ChatCodeLines lines;
    lines.count = int(code.count(QLatin1Char('\n'))) + 1;
    lines.measureFrom(code, 0);
    return lines;
}

// Starts at the old last line because the added text may lengthen it. After "ab\ncd" the last line
// starts at 3; adding "e\nf" measures "cde" and "f" and makes the count 3.
void ChatCodeLines::grow(const QString& code, const QString& added) {
    count += int(added.count(QLatin1Char('\n')));
    measureFrom(code, lastLine);
}

void ChatCodeLines::measureFrom(const QString& code, qsizetype from) {
    const QFontMetrics metrics(ChatCodeStyle::codeFont());
    qsizetype start = from;
    while (true) {
        const qsizetype end = code.indexOf(QLatin1Char('\n'), start);
        widest = std::max(widest, metrics.horizontalAdvance(code.mid(start, end < 0 ? -1 : end - start)));
        if (end < 0) {
            lastLine = start;
            break;
        }
        // Code ending in a line break leaves an empty last line, which is counted too.
        start = end + 1;
    }
}

int ChatCodeLines::codeHeight(int width) const {
    const double lineHeight = QFontMetricsF(ChatCodeStyle::codeFont()).lineSpacing();
    // Room for the sideways scroll bar below the last line only when lines are wider than the panel.
    const bool scrolls = widest + 2 > width - 2 * ChatCodeStyle::padding;
    // For 300 pixels inside the padding, a widest line of 298 needs no bar, while 299 does.
    return int(std::ceil(count * lineHeight)) + 1 +
           (scrolls ? ChatCodeStyle::scrollBarHeight + ChatCodeStyle::scrollBarGap : 0);
}

int ChatCodeLines::codeTop(bool hasCaption) {
    return ChatCodeStyle::padding +
           (hasCaption ? QFontMetrics(ChatCodeStyle::captionFont()).height() + ChatCodeStyle::captionGap : 0);
}

int ChatCodeLines::blockHeight(int width, bool hasCaption) const {
    return codeTop(hasCaption) + codeHeight(width) + ChatCodeStyle::padding;
}

} // namespace tolm
