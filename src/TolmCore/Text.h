#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tolm::Text {

// User-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(QStringView text);
// The first `count` user-perceived characters; never splits a character.
QString graphemePrefix(const QString& text, qsizetype count);
// True when the text has more than `limit` user-perceived characters, without counting past the limit.
bool exceedsGraphemes(QStringView text, qsizetype limit);
// Where each of the first `most` user-perceived characters ends, in order.
QList<qsizetype> graphemeEnds(QStringView text, qsizetype most);

// Spaces and tabs: Unicode space separators (category Zs) and U+0009. Line breaks are kept.
bool isSpaceOrTab(QChar character);
QString trimmedSpacesAndTabs(const QString& text);
// White space and line breaks: the Unicode White_Space property (spaces, tabs, line and paragraph breaks).
bool isWhitespaceOrNewline(QChar character);
QString trimmedWhitespaceAndNewlines(const QString& text);

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators.
bool isLineBreak(QChar character);
QString trimmedLineBreaks(const QString& text);

bool isValidUtf8(const QByteArray& bytes);

bool isAsciiDigit(QChar character);
bool isAsciiDigits(QStringView text);
bool isLowercaseHex(QStringView text);
// An optional "+" and ASCII digits whose value fits a signed 64-bit integer; leading zeros allowed.
std::optional<qint64> wholeDecimal(QStringView text);

} // namespace tolm::Text
