#pragma once

#include <QString>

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

} // namespace ChatWordBreaks

} // namespace tolm
