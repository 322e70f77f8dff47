#include "TolmCore/GraphemeTally.h"

#include "TolmCore/Text.h"

#include <limits>

namespace tolm {

GraphemeTally GraphemeTally::of(QStringView text) {
    const QList<qsizetype> ends = Text::graphemeEnds(text, std::numeric_limits<qsizetype>::max());
    return {ends.size(), ends.size() > 1 ? ends.at(ends.size() - 2) : 0};
}

void GraphemeTally::appendCapped(QString& text, QStringView piece, qsizetype limit) {
    if (piece.isEmpty()) {
        return;
    }
    // The last character starts at a boundary that no appended text can move, so measuring from there
    // gives the same characters as measuring the whole text.
    const qsizetype kept = text.size() - lastStart;
    QString tail;
    tail.reserve(kept + piece.size());
    tail.append(QStringView(text).sliced(lastStart)).append(piece);
    const qsizetype before = count > 0 ? count - 1 : 0;
    const qsizetype room = limit - before;
    const QList<qsizetype> ends = Text::graphemeEnds(tail, room);
    if (ends.isEmpty()) {
        return;
    }
    const qsizetype takenEnd = ends.constLast();
    if (takenEnd > kept) {
        text.append(piece.first(takenEnd - kept));
    }
    count = before + ends.size();
    lastStart += ends.size() > 1 ? ends.at(ends.size() - 2) : 0;
}

} // namespace tolm
