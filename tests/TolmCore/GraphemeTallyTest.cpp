/*
 * Checks that a text grown piece by piece under a limit on its characters equals one cut by the
 * text helper, and that the tally carried from piece to piece equals one counted afresh. A single
 * parameterized test runs each row of pieces at the limits 1 to 12, starting every limit with an
 * empty text and a new tally. Most rows split flags, joined emoji, line breaks or Hangul syllables
 * between pieces, where a later piece can still change what the last character is.
 */
#include "TolmCore/GraphemeTally.h"

#include "TolmCore/Text.h"

#include <gtest/gtest.h>

namespace {

using tolm::GraphemeTally;

struct GrowthRow {
    const char* name;
    // Appended in turn, each as one piece.
    QStringList pieces;
    friend void PrintTo(const GrowthRow& row, std::ostream* out) { *out << row.name; }
};

class GraphemeTallyGrowth : public ::testing::TestWithParam<GrowthRow> {};

// Whatever the pieces, growing a text piece by piece keeps exactly the characters that cutting the whole
// text at once would keep, for every limit around the text's length.
TEST_P(GraphemeTallyGrowth, KeepsWhatCuttingTheWholeTextKeeps) {
    const GrowthRow& row = GetParam();
    for (qsizetype limit = 1; limit <= 12; ++limit) {
        SCOPED_TRACE(limit);
        QString grown;
        GraphemeTally tally;
        QString whole;
        for (const QString& piece : row.pieces) {
            tally.appendCapped(grown, piece, limit);
            // The expected text is cut after each piece too, so the next piece lands on what the
            // limit left: at limit 2, "abc" leaves "ab", and a following accent joins the b
            // instead of counting as a third character.
            whole = tolm::Text::graphemePrefix(whole + piece, limit);
            ASSERT_EQ(grown, whole) << "after " << piece.toStdString();
            // A wrong tally may not show in the text until a later piece arrives, so it is
            // compared with a fresh count at each step.
            ASSERT_EQ(tally, GraphemeTally::of(grown));
        }
    }
}

const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7");
const QString indicatorF = QString::fromUtf8("\U0001F1EB");
const QString indicatorR = QString::fromUtf8("\U0001F1F7");
const QString woman = QString::fromUtf8("\U0001F469");
const QString joiner = QString::fromUtf8("\u200D");
const QString laptop = QString::fromUtf8("\U0001F4BB");
const QString acute = QString::fromUtf8("\u0301");

INSTANTIATE_TEST_SUITE_P(
    Rows, GraphemeTallyGrowth,
    ::testing::Values(
        GrowthRow{"ascii", {"ab", "cde", "", "fghijklmnop", "q"}},
        GrowthRow{"combiningMarksExtendTheLastCharacter", {"abc", acute, acute + "d", "e" + acute, acute}},
        GrowthRow{"flagsSplitAcrossPieces",
                  {flag, indicatorF, indicatorR + indicatorF, indicatorR, flag + flag + flag, indicatorF}},
        GrowthRow{"joinedEmojiSplitAcrossPieces",
                  {woman, joiner, laptop, "x" + woman + joiner, laptop + acute, woman + joiner + laptop}},
        GrowthRow{"carriageReturnThenLineFeed", {"a\r", "\nb\r", "\n", "\r\n\r", "\n"}},
        GrowthRow{"hangulSyllableFromJamo",
                  {QString::fromUtf8("\u1100"), QString::fromUtf8("\u1161"),
                   QString::fromUtf8("\u11A8x\u1100"), QString::fromUtf8("\u1161\u1100\u1161\u11A8")}},
        GrowthRow{"longPiecesPastEveryLimit", {QString("xyz").repeated(10), flag.repeated(7), acute}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
