/*
 * Checks how a reply text is cut into pieces, using one table of texts for two tests. One compares
 * the pieces of the whole text, written out by describe, with the expected string; the other feeds
 * the same text in growing prefixes. A last test uses the default minimum length.
 */
#include "TolmMac/UI/Chat/ChatReplyPieces.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

using Piece = ChatReplyPieces::Piece;

std::string describe(const QString& text, const QList<Piece>& pieces) {
    std::string out;
    for (const Piece& piece : pieces) {
        out += "[" + text.mid(piece.from, piece.to - piece.from).toStdString() + "|" +
               std::to_string(piece.gapAfter) + "]";
    }
    return out;
}

struct CutRow {
    const char* name;
    const char* text;
    // The pieces as "[text|gap]", cut once a piece holds at least four characters.
    const char* pieces;
    // Makes a failing row print as its name; gtest finds this function through the parameter's
    // type.
    friend void PrintTo(const CutRow& row, std::ostream* out) { *out << row.name; }
};

// With a minimum of 4, a and b share a piece: a with its blank line is 3 characters, and with b it
// is 6. The gap is 18 where a piece ends with a code block or the next begins with one, 12 between
// plain paragraphs and 0 after the last piece.
const CutRow cutRows[] = {
    {"one paragraph", "one line\nand another", "[one line\nand another|0]"},
    {"blank lines between paragraphs", "para one\n\npara two\n\npara three",
     "[para one\n\n|12][para two\n\n|12][para three|0]"},
    {"a line of spaces and tabs is blank", "para one\n \t\npara two", "[para one\n \t\n|12][para two|0]"},
    {"a piece waits for its length", "a\n\nb\n\ncdef\n\ng", "[a\n\nb\n\n|12][cdef\n\n|12][g|0]"},
    {"after a closing fence", "```\ncode\n```\ntext after", "[```\ncode\n```\n|18][text after|0]"},
    {"never inside code", "```\ncode\n\nmore\n```\n\nafter", "[```\ncode\n\nmore\n```\n|18][\nafter|0]"},
    {"before a fence", "para one\n\n```py\nx\n```", "[para one\n\n|18][```py\nx\n```|0]"},
    {"indented fences count", "text\n  ```\ncode\n\n  ```\nend", "[text\n  ```\ncode\n\n  ```\n|18][end|0]"},
    {"an open fence holds to the end", "text\n```\ncode\n\nmore", "[text\n```\ncode\n\nmore|0]"},
    {"crlf lines", "para one\r\n\r\npara two", "[para one\r\n\r\n|12][para two|0]"},
    {"no cut before blank lines only", "para one\n\n\n", "[para one\n\n\n|0]"},
    {"a code block then blank lines", "```\nx\n```\n\n\npara", "[```\nx\n```\n|18][\n\npara|0]"},
};

class ChatReplyPiecesTest : public ::testing::TestWithParam<CutRow> {};

TEST_P(ChatReplyPiecesTest, CutsOnlyWhereTheRestLooksTheSame) {
    const QString text = QString::fromUtf8(GetParam().text);
    const QList<Piece> pieces = ChatReplyPieces::cut(text, 4);
    EXPECT_EQ(describe(text, pieces), GetParam().pieces);
    ASSERT_FALSE(pieces.isEmpty());
    // The pieces must cover the text without hole or overlap: the first begins at 0, each later
    // one begins where the previous ended, and the last ends with the text.
    EXPECT_EQ(pieces.first().from, 0);
    EXPECT_EQ(pieces.last().to, text.size());
    for (qsizetype index = 1; index < pieces.size(); ++index) {
        EXPECT_EQ(pieces.at(index).from, pieces.at(index - 1).to);
    }
}

// As a reply streams in, the pieces it had stay; only its last one grows or is cut again.
TEST_P(ChatReplyPiecesTest, AGrowingTextKeepsThePiecesBeforeItsLast) {
    const QString text = QString::fromUtf8(GetParam().text);
    QList<Piece> before;
    for (qsizetype length = 0; length <= text.size(); ++length) {
        const QList<Piece> pieces = ChatReplyPieces::cut(text.left(length), 4);
        // Skips the last earlier piece, which may still change. Once the 10 characters of "para
        // one" and its blank line are followed by another piece, they must stay 0 to 10 for each
        // longer prefix.
        for (qsizetype index = 0; index + 1 < before.size(); ++index) {
            ASSERT_LT(index, pieces.size()) << length;
            EXPECT_EQ(pieces.at(index).from, before.at(index).from) << length;
            EXPECT_EQ(pieces.at(index).to, before.at(index).to) << length;
        }
        before = pieces;
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ChatReplyPiecesTest, ::testing::ValuesIn(cutRows));

// At the default minimum, the 20 characters before the third paragraph are too few for a cut. An
// empty text still gives one piece, not an empty list.
TEST(ChatReplyPiecesTest, AShortTextIsOnePiece) {
    const QString text = QStringLiteral("para one\n\npara two\n\npara three");
    EXPECT_EQ(ChatReplyPieces::cut(text).size(), 1);
    EXPECT_EQ(ChatReplyPieces::cut(QString()).size(), 1);
}

} // namespace
} // namespace tolm
