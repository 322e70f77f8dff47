#include "TolmMac/UI/Chat/ChatWordBreaks.h"

#include <QTextBoundaryFinder>

namespace tolm::ChatWordBreaks {

namespace {

bool endsWord(QChar character) {
    return character.isSpace() || character == breakMark;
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

} // namespace tolm::ChatWordBreaks
