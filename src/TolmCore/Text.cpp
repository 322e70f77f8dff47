/*
 * Measures, cuts, trims and checks text. The grapheme functions share one walker, which hands the
 * end of each user-perceived character to a visitor and stops once the visitor returns false, so a
 * limit ends the walk early. Positions are UTF-16 units, while counts and limits are graphemes.
 * The trimming functions likewise share one loop and differ only in their predicate.
 */
#include "TolmCore/Text.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <limits>

namespace tolm::Text {

namespace {

bool isRegionalIndicatorAt(QStringView text, qsizetype position) {
    // Regional indicators lie outside the basic plane and take two UTF-16 units, so a position
    // without a second unit can't hold one.
    if (position + 1 >= text.size() || !text.at(position).isHighSurrogate()) {
        return false;
    }
    const char32_t code = QChar::surrogateToUcs4(text.at(position), text.at(position + 1));
    return code >= 0x1F1E6 && code <= 0x1F1FF;
}

// Walks the ends of user-perceived characters. Qt's finder splits flag pairs (regional indicators), so
// a boundary that falls inside a pair is skipped.
template <typename Visitor> void forEachGraphemeEnd(QStringView text, Visitor visit) {
    if (text.isEmpty()) {
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    qsizetype indicatorRun = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const bool loneIndicator = end - start == 2 && isRegionalIndicatorAt(text, start);
        start = end;
        indicatorRun = loneIndicator ? indicatorRun + 1 : 0;
        // An odd run with another indicator next means a flag is half done. For four indicators in
        // a row, the ends 2 and 6 are skipped while 4 and 8 are visited, which gives two flags.
        if (indicatorRun % 2 == 1 && isRegionalIndicatorAt(text, end)) {
            continue;
        }
        if (!visit(end)) {
            return;
        }
    }
}

} // namespace

qsizetype graphemeCount(QStringView text) {
    qsizetype count = 0;
    forEachGraphemeEnd(text, [&](qsizetype) {
        ++count;
        return true;
    });
    return count;
}

bool exceedsGraphemes(QStringView text, qsizetype limit) {
    // A grapheme takes at least one unit, so a text with no more units than the limit can't exceed
    // it.
    if (text.size() <= limit) {
        return false;
    }
    qsizetype count = 0;
    forEachGraphemeEnd(text, [&](qsizetype) { return ++count <= limit; });
    return count > limit;
}

QList<qsizetype> graphemeEnds(QStringView text, qsizetype most) {
    QList<qsizetype> ends;
    // The visitor appends before it checks, so without this a limit of zero would still return one
    // end.
    if (most <= 0) {
        return ends;
    }
    forEachGraphemeEnd(text, [&](qsizetype end) {
        ends.append(end);
        return ends.size() < most;
    });
    return ends;
}

QString graphemePrefix(const QString& text, qsizetype count) {
    if (count <= 0) {
        return {};
    }
    if (text.size() <= count) {
        return text;
    }
    qsizetype seen = 0;
    // Stays at the full length if the walk ends before `count` graphemes are seen, so a short text
    // comes back whole.
    qsizetype position = text.size();
    forEachGraphemeEnd(text, [&](qsizetype end) {
        if (++seen == count) {
            position = end;
            return false;
        }
        return true;
    });
    return text.left(position);
}

bool isSpaceOrTab(QChar character) {
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar character) {
    const char16_t code = character.unicode();
    return (code >= 0x000A && code <= 0x000D) || code == 0x0085 || code == 0x2028 || code == 0x2029;
}

bool isWhitespaceOrNewline(QChar character) {
    return isLineBreak(character) || isSpaceOrTab(character);
}

template <typename Predicate> static QString trimmedBy(const QString& text, Predicate isTrimmed) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start))) {
        ++start;
    }
    while (end > start && isTrimmed(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

QString trimmedSpacesAndTabs(const QString& text) {
    return trimmedBy(text, isSpaceOrTab);
}

QString trimmedWhitespaceAndNewlines(const QString& text) {
    return trimmedBy(text, isWhitespaceOrNewline);
}

QString trimmedLineBreaks(const QString& text) {
    return trimmedBy(text, isLineBreak);
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy result; storing it in a QString runs the conversion, and only then
    // can hasError report anything. The stateless flag makes a sequence cut off at the end an
    // error too.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isAsciiDigit(QChar character) {
    return character >= u'0' && character <= u'9';
}

bool isAsciiDigits(QStringView text) {
    if (text.isEmpty()) {
        return false;
    }
    for (QChar character : text) {
        if (!isAsciiDigit(character)) {
            return false;
        }
    }
    return true;
}

bool isLowercaseHex(QStringView text) {
    if (text.isEmpty()) {
        return false;
    }
    for (QChar character : text) {
        if (!isAsciiDigit(character) && !(character >= u'a' && character <= u'f')) {
            return false;
        }
    }
    return true;
}

std::optional<qint64> wholeDecimal(QStringView text) {
    // Only one plus is dropped, so `+` and `++5` fail the digit test.
    if (text.startsWith(u'+')) {
        text = text.mid(1);
    }
    if (!isAsciiDigits(text)) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (QChar character : text) {
        const int digit = character.unicode() - u'0';
        // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // further 7 still fits, but for 8 the bound is 922337203685477579 and the text is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace tolm::Text
