#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace tolm {

// Line breaks for words far wider than any column. The text shaper looks for a word's end before it breaks
// the word anywhere, on every line the word takes, so a long enough word costs time in the square of its
// length. A word of `longWord` characters or more gets a zero-width space between its characters instead,
// which lets it break at any character and keeps each line's work to that line.
namespace ChatWordBreaks {

inline constexpr qsizetype longWord = 256;
inline constexpr QChar breakMark = QChar(0x200B);

// The text with break marks between the characters of each long word; the text itself when it has none.
QString breakLongWords(const QString& text);
// The text without break marks, as it was before `breakLongWords`.
QString withoutBreaks(QString text);

// A stretch of a long word, as `breakLongWords` leaves it, that is set glyph by glyph without the font's
// contextual forms. The text font looks ahead of each bracket for capitals it may enclose, so the shaper
// spends many times as long on a run of brackets as on prose of the same length. Only characters that need
// no shaping are set so, in runs long enough to outweigh the cost of the switch.
struct Unshaped {
    qsizetype from = 0;
    // The end, exclusive.
    qsizetype to = 0;

    friend bool operator==(const Unshaped&, const Unshaped&) = default;
};

// A long word's run of at least this many printable ASCII characters, with the marks between them, is
// unshaped.
inline constexpr qsizetype unshapedRun = 8;

// The unshaped stretches of `text`, in order.
QList<Unshaped> unshapedStretches(QStringView text);
// The first character of `after` that is not drawn as the same character of `before` is: the first that
// differs, or the first whose stretch changed. `common` is how many characters the two share at their start.
qsizetype firstRedrawn(QStringView before, QStringView after, qsizetype common);

} // namespace ChatWordBreaks

} // namespace tolm
