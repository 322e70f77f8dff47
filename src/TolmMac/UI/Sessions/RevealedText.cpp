/*
 * Rebuilds a string one code point at a time: what `isHidden` passes is copied, and the rest gets
 * a visible substitute, so the result can be longer than the input.
 */
#include "TolmMac/UI/Sessions/RevealedText.h"

#include <QList>
#include <QStringView>

namespace tolm::RevealedText {

namespace {

// Pads to at least four upper-case hex digits: 0x200B gives "<U+200B>" and 0x85 gives "<U+0085>".
QString codePoint(char32_t character) {
    return QStringLiteral("<U+%1>").arg(
        QString::number(uint(character), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

} // namespace

bool isHidden(char32_t character) {
    if (character == U'\n' || character == U'\t') {
        return false;
    }
    if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) {
        return true;
    }
    switch (character) {
    case 0x061C: // arabic letter mark
    case 0x200B: // zero-width space
    case 0x200C:
    case 0x200D:
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0x2060: // word joiner
    case 0xFEFF: // zero-width no-break space
        return true;
    default:
        break;
    }
    return (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069);
}

QString of(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    // Walks whole code points, not UTF-16 units, so a surrogate pair is judged and copied as one
    // character.
    for (const uint codePointValue : QStringView(text).toUcs4()) {
        const auto character = char32_t(codePointValue);
        if (!isHidden(character)) {
            shown.append(QString::fromUcs4(&character, 1));
        } else if (character < 0x20) {
            // The control pictures block draws C0 controls as visible symbols.
            shown.append(QChar(char16_t(0x2400 + character)));
        } else if (character == 0x7F) {
            // Delete has its own picture; the offset used above would miss it, as 0x2400 + 0x7F is
            // 0x247F.
            shown.append(QChar(char16_t(0x2421)));
        } else {
            shown.append(codePoint(character));
        }
    }
    return shown;
}

} // namespace tolm::RevealedText
