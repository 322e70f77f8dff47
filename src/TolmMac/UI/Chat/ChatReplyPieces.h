#pragma once

#include <QList>
#include <QString>

namespace tolm {

// Where a long reply's text may be cut so that its pieces, laid out one under the other with the gap each
// names, look as the whole does: after a blank line outside code, or after a closing fence. The transcript
// lays out only the pieces near the view, so a reply of any length costs about what the screen shows.
class ChatReplyPieces final {
public:
    struct Piece {
        qsizetype from = 0;
        // The end, exclusive; the last piece ends with the text.
        qsizetype to = 0;
        // The space to the next piece: a prose block's, or the one between a code block and what follows.
        int gapAfter = 0;

        friend bool operator==(const Piece&, const Piece&) = default;
    };

    static constexpr qsizetype pieceLength = 1500;
    static constexpr int proseGap = 12;
    static constexpr int blockGap = 18;

    // The pieces of `text`, each at least `length` characters long where the text lets it be cut there, in
    // order; the whole text as one piece when it cannot be cut. Cut points depend only on the text before
    // them and the line after them, so a text that grows keeps the pieces it had except its last.
    static QList<Piece> cut(const QString& text, qsizetype length = pieceLength);
};

} // namespace tolm
