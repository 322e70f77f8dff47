/*
 * Splits very long words with break marks and finds, in text marked that way, the runs that can be
 * drawn without shaping. The two parts share one pattern: breakLongWords puts a mark between
 * graphemes, and isUnshapedAt knows a long word's character by the mark beside it. firstRedrawn
 * compares the stretches of two texts to tell how far back drawing has changed.
 */
#include "TolmMac/UI/Chat/ChatWordBreaks.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tolm::ChatWordBreaks {

namespace {

bool endsWord(QChar character) {
    return character.isSpace() || character == breakMark;
}

// Positions outside the text count as word ends, so a caller can pass a neighbour's index without
// checking it.
bool endsWordAt(QStringView text, qsizetype at) {
    return at < 0 || at >= text.size() || endsWord(text.at(at));
}

// A printable ASCII character that is a grapheme of a long word by itself.
bool isUnshapedAt(QStringView text, qsizetype at) {
    const char16_t code = text.at(at).unicode();
    if (code <= 0x20 || code >= 0x7F || !endsWordAt(text, at - 1) || !endsWordAt(text, at + 1)) {
        return false;
    }
    // A single letter between spaces passes the tests above too; a mark on at least one side is
    // what shows that it belongs to a long word.
    return (at > 0 && text.at(at - 1) == breakMark) || (at + 1 < text.size() && text.at(at + 1) == breakMark);
}

} // namespace

QString breakLongWords(const QString& text) {
    QString result;
    qsizetype copied = 0;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        while (start < size && endsWord(text.at(start))) {
            ++start;
        }
        qsizetype end = start;
        while (end < size && !endsWord(text.at(end))) {
            ++end;
        }
        if (end - start >= longWord) {
            if (result.isEmpty()) {
                result.reserve(text.size() + (end - start) * 2);
            }
            result.append(QStringView(text).mid(copied, start - copied));
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.constData() + start,
                                          end - start);
            qsizetype from = 0;
            // Cutting at grapheme boundaries keeps surrogate pairs and combining accents whole.
            // The finder returns -1 past the last boundary, which ends the loop.
            for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
                if (from > 0) {
                    result.append(breakMark);
                }
                result.append(QStringView(text).mid(start + from, to - from));
                from = to;
            }
            copied = end;
        }
        start = end;
    }
    // A long word ends at 256 or later, so zero here means that none was found.
    if (copied == 0) {
        return text;
    }
    result.append(QStringView(text).mid(copied));
    return result;
}

QString withoutBreaks(QString text) {
    text.remove(breakMark);
    return text;
}

QList<Unshaped> unshapedStretches(QStringView text) {
    QList<Unshaped> stretches;
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        if (!isUnshapedAt(text, at)) {
            ++at;
            continue;
        }
        qsizetype last = at;
        qsizetype count = 1;
        // Each step passes over one mark: eight characters starting at 0 lie at 0, 2 and so on to
        // 14, which gives a stretch from 0 to 15, exclusive.
        while (last + 2 < size && text.at(last + 1) == breakMark && isUnshapedAt(text, last + 2)) {
            last += 2;
            ++count;
        }
        if (count >= unshapedRun) {
            stretches.append(Unshaped{at, last + 1});
        }
        at = last + 1;
    }
    return stretches;
}

qsizetype firstRedrawn(QStringView before, QStringView after, qsizetype common) {
    const QList<Unshaped> was = unshapedStretches(before);
    const QList<Unshaped> is = unshapedStretches(after);
    // Both lists are in text order, so the first pair that differs holds the earliest change. A
    // run at 0 that grows from seven to eight characters shares 13 positions with the old text,
    // yet it becomes a stretch and the answer is 0.
    for (qsizetype index = 0; index < was.size() || index < is.size(); ++index) {
        if (index >= was.size()) {
            return std::min(common, is.at(index).from);
        }
        if (index >= is.size()) {
            return std::min(common, was.at(index).from);
        }
        const Unshaped& old = was.at(index);
        const Unshaped& now = is.at(index);
        if (old.from != now.from) {
            return std::min({common, old.from, now.from});
        }
        if (old.to != now.to) {
            return std::min({common, old.to, now.to});
        }
    }
    return common;
}

} // namespace tolm::ChatWordBreaks
