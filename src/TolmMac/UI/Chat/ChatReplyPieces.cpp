#include "TolmMac/UI/Chat/ChatReplyPieces.h"

#include <QStringView>

namespace tolm {

namespace {

const QString fence = QStringLiteral("```");

struct Line {
    qsizetype start = 0;
    // Where the next line starts; the text's size for the last line.
    qsizetype next = 0;
    bool blank = false;
    bool fence = false;
};

// As a prose line is trimmed before it is found blank.
bool isSpaceOrTab(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The line that starts at `start`, cut as a message's blocks are: at line feeds, a carriage return before one
// belonging to the line end.
Line lineAt(const QString& text, qsizetype start) {
    const qsizetype feed = text.indexOf(u'\n', start);
    qsizetype end = feed < 0 ? text.size() : feed;
    if (feed >= 0 && end > start && text.at(end - 1) == u'\r') {
        --end;
    }
    QStringView trimmed = QStringView(text).mid(start, end - start);
    while (!trimmed.isEmpty() && isSpaceOrTab(trimmed.front())) {
        trimmed = trimmed.mid(1);
    }
    while (!trimmed.isEmpty() && isSpaceOrTab(trimmed.back())) {
        trimmed.chop(1);
    }
    return Line{start, feed < 0 ? text.size() : feed + 1, trimmed.isEmpty(), trimmed.startsWith(fence)};
}

} // namespace

QList<ChatReplyPieces::Piece> ChatReplyPieces::cut(const QString& text, qsizetype length) {
    QList<Piece> pieces;
    qsizetype pieceStart = 0;
    bool inCode = false;
    // Whether the last block before a cut is code, and whether a cut may follow the current line.
    bool lastWasCode = false;
    for (qsizetype start = 0; start < text.size();) {
        const Line line = lineAt(text, start);
        bool mayCut = false;
        if (inCode) {
            if (line.fence) {
                inCode = false;
                lastWasCode = true;
                mayCut = true;
            }
        } else if (line.fence) {
            inCode = true;
        } else if (line.blank) {
            mayCut = true;
        } else {
            lastWasCode = false;
        }
        start = line.next;
        if (!mayCut || start - pieceStart < length || start >= text.size()) {
            continue;
        }
        // The piece after the cut starts with its first line that is not blank; without one yet, no cut.
        qsizetype ahead = start;
        Line first;
        bool found = false;
        while (ahead < text.size()) {
            first = lineAt(text, ahead);
            if (!first.blank) {
                found = true;
                break;
            }
            ahead = first.next;
        }
        if (!found) {
            continue;
        }
        pieces.append(Piece{pieceStart, start, lastWasCode || first.fence ? blockGap : proseGap});
        pieceStart = start;
    }
    pieces.append(Piece{pieceStart, text.size(), 0});
    return pieces;
}

} // namespace tolm
