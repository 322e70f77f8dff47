/*
 * Finds one setting in the tool's text by splitting it into lines and each line into fields, using
 * the same splitter with two separator tests.
 */
#include "TolmAwakeShared/PmsetOutput.h"

#include <QStringList>

namespace tolm::PmsetOutput {

namespace {

bool isLineBreak(QChar character) {
    switch (character.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Runs of separators yield no empty parts, so aligned columns and CR LF pairs need no special
// care. The index goes one past the end to close the last part. The views point into the given
// text and must not outlive it.
QList<QStringView> split(QStringView text, bool (*isSeparator)(QChar)) {
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index == text.size() || isSeparator(text.at(index))) {
            if (index > start) {
                parts.append(text.mid(start, index - start));
            }
            start = index + 1;
        }
    }
    return parts;
}

} // namespace

std::optional<bool> sleepDisabled(const QString& text) {
    for (QStringView line : split(text, isLineBreak)) {
        const auto fields = split(line, [](QChar c) { return c == u' ' || c == u'\t'; });
        if (fields.size() < 2 || fields.at(0) != u"SleepDisabled") {
            continue;
        }
        if (fields.at(1) == u"1") {
            return true;
        }
        if (fields.at(1) == u"0") {
            return false;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tolm::PmsetOutput
