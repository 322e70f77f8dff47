/*
 * Checks which parts of a chat text are set without shaping, first on bare strings and then in a
 * ChatProseDocument. The string tests break long words, ask for the unshaped stretches and compare
 * them with the breaks taken out again. The document tests turn character formats into a string of
 * marks, so that a text set in one go can be compared with one that grew piece by piece.
 */
#include "TolmMac/UI/Chat/ChatWordBreaks.h"

#include "TolmMac/UI/Chat/ChatProseDocument.h"

#include <QFont>
#include <QTextBlock>
#include <QTextFragment>

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {
namespace {

// The words of `text` set without shaping, as written.
QStringList unshapedWords(const QString& text) {
    const QString shown = ChatWordBreaks::breakLongWords(text);
    QStringList words;
    // The stretches are offsets into `shown`, which is longer than `text` once breaks are put in,
    // so the cut is made from `shown` and the breaks are removed afterwards.
    for (const ChatWordBreaks::Unshaped& stretch : ChatWordBreaks::unshapedStretches(shown)) {
        words.append(ChatWordBreaks::withoutBreaks(shown.mid(stretch.from, stretch.to - stretch.from)));
    }
    return words;
}

struct UnshapedRow {
    const char* name;
    QString text;
    QStringList unshaped;
    // GoogleTest calls this to print a row; without it the row would appear as raw bytes.
    friend void PrintTo(const UnshapedRow& row, std::ostream* out) { *out << row.name; }
};

class ChatWordBreaksUnshapedTest : public ::testing::TestWithParam<UnshapedRow> {};

TEST_P(ChatWordBreaksUnshapedTest, SetsOnlyLongPlainRunsOfLongWordsWithoutShaping) {
    EXPECT_EQ(unshapedWords(GetParam().text), GetParam().unshaped);
}

const QString accent = QStringLiteral("\u00e9");

// The same bracket is shaped at 200 characters and unshaped at 300, so word length counts as well
// as content. In Mixed, each repeat holds a run of 8 that is reported and a run of 7 that is not,
// hence 20 results.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChatWordBreaksUnshapedTest,
    ::testing::Values(
        UnshapedRow{"Prose", QStringLiteral("A plain sentence, [with] brackets. ").repeated(20), {}},
        UnshapedRow{"ShortWord", QString(200, u'['), {}},
        UnshapedRow{"Brackets", QString(300, u'['), {QString(300, u'[')}},
        UnshapedRow{"Hash",
                    QStringLiteral("sha ") + QString(300, u'f') + QStringLiteral(" end"),
                    {QString(300, u'f')}},
        // Between letters that need shaping, only runs long enough to cost more than the switch.
        UnshapedRow{"Mixed", (accent + QString(8, u'[') + accent + QString(7, u'(')).repeated(20),
                    QStringList(20, QString(8, u'['))},
        // Combining accents are placed by the shaper.
        UnshapedRow{"Accents", QStringLiteral("e\u0301").repeated(200), {}},
        UnshapedRow{"Emoji", QStringLiteral("\U0001F600").repeated(200), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each character of the document, "u" where it is set without shaping and "." elsewhere.
QString shapingOf(const QTextDocument& document) {
    QString marks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const bool unshaped =
                fragment.fragment().charFormat().fontStyleStrategy() & QFont::PreferNoShaping;
            // A fragment is a run of one format, so its mark is repeated for its length to keep
            // one mark per character, inserted breaks included.
            marks += QString(fragment.fragment().length(), unshaped ? u'u' : u'.');
        }
        marks += u'\n';
    }
    return marks;
}

TEST(ChatProseDocumentShapingTest, ALongRunOfBracketsIsSetWithoutShapingAndTheWordsAroundItAreShaped) {
    ChatProseDocument document;
    document.setProse(QStringLiteral("Before ") + QString(300, u'[') + QStringLiteral(" after"));
    const QString marks = shapingOf(document);
    EXPECT_TRUE(marks.startsWith(QStringLiteral(".......u")));
    EXPECT_TRUE(marks.endsWith(QStringLiteral("u......\n")));
    // 300 brackets with a break in each of the 299 gaps make 599 characters.
    EXPECT_EQ(marks.count(u'u'), 2 * 300 - 1);
}

// Cut anywhere as a stream cuts it, a reply is set as it is when it comes whole.
TEST(ChatProseDocumentShapingTest, AWordThatGrowsIsSetAsTheWholeWordIs) {
    const QString whole = QStringLiteral("Before ") + QString(250, u'[') + accent + QString(30, u'[') +
                          QStringLiteral("e\u0301") + QString(5, u'(') + QStringLiteral(" after");
    ChatProseDocument grown;
    // Steps of 3 from 1 reach 289, which ends on the `e` before its combining accent, and 301, the
    // full length.
    for (qsizetype end = 1; end <= whole.size(); end += 3) {
        grown.setProse(whole.left(end));
    }
    grown.setProse(whole);
    ChatProseDocument written;
    written.setProse(whole);
    ASSERT_EQ(written.toPlainText(), grown.toPlainText());
    EXPECT_EQ(shapingOf(grown), shapingOf(written));
    EXPECT_GT(shapingOf(written).count(u'u'), 2 * 250);
}

} // namespace
} // namespace tolm
