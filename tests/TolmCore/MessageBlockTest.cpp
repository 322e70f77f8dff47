/*
 * Checks how MessageBlock::split() cuts a message into prose and fenced code, with one table row
 * per input shape. Each row compares the whole list of blocks, so their order and number count as
 * well as their content. Small helpers build the expected blocks, and a printer makes a failed
 * comparison readable.
 */
#include "TolmCore/MessageBlock.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tolm {

void PrintTo(const MessageBlock& block, std::ostream* out) {
    if (block.kind == MessageBlock::Kind::text) {
        *out << "text(" << block.content.toStdString() << ")";
    } else {
        *out << "code(" << (block.language ? block.language->toStdString() : "<none>") << ", "
             << block.content.toStdString() << ")";
    }
}

} // namespace tolm

namespace {

using tolm::MessageBlock;

// One user-perceived character made of four emoji and three zero-width joiners, 11 UTF-16 units in
// all. A tag cut by units or code points would break it apart.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");

MessageBlock text(const QString& prose) {
    return MessageBlock::text(prose);
}

MessageBlock code(std::optional<QString> language, const QString& body) {
    return MessageBlock::code(std::move(language), body);
}

struct SplitRow {
    const char* name;
    QString message;
    QList<MessageBlock> expected;
    // Shows the row's name in test output, where GoogleTest would otherwise dump the struct's
    // bytes.
    friend void PrintTo(const SplitRow& row, std::ostream* out) { *out << row.name; }
};

class MessageBlockSplit : public ::testing::TestWithParam<SplitRow> {};

// Three backquotes open a fence, even when indented, and the rest of that line, trimmed of white
// space, is the tag; so "````" gives the tag "`". Text after a closing fence on the same line is
// dropped.
TEST_P(MessageBlockSplit, CutsProseAndFencedCode) {
    EXPECT_EQ(MessageBlock::split(GetParam().message), GetParam().expected);
}

// Prose loses line breaks at its ends but keeps its spaces, and prose left empty gives no block:
// "\n\n\n" yields nothing, while "   " after a fence stays. Code keeps its blank edge lines, so
// the lines "", "    indented" and "" join to "\n    indented\n", and an empty code block is kept.
// CRLF becomes \n, but a lone \r does not end a line. The tag limit counts user-perceived
// characters: 30 families are cut to 20, which is 220 UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBlockSplit,
    ::testing::Values(
        SplitRow{"empty", "", {}}, SplitRow{"onlyLineFeeds", "\n\n\n", {}},
        SplitRow{"proseTrimmedOfLineBreaksOnly", "\n\n  Hello\n\nworld  \n\n", {text("  Hello\n\nworld  ")}},
        SplitRow{"proseCodeProse",
                 "Here it is:\n```json\n{\"a\": 1}\n\n  \"b\"\n```\nDone.",
                 {text("Here it is:"), code("json", "{\"a\": 1}\n\n  \"b\""), text("Done.")}},
        SplitRow{"indentedFenceAndSpacedTag", "  ``` json\ncode\n\t```", {code("json", "code")}},
        SplitRow{"noBreakSpaceAroundTag",
                 QStringLiteral("\u00a0```\u3000swift\u00a0\nlet x = 1\n```"),
                 {code("swift", "let x = 1")}},
        SplitRow{"fenceWithoutTag", "```\nx\n```", {code(std::nullopt, "x")}},
        SplitRow{"tagCutToTwentyCharacters",
                 "```" + QString(30, u'a') + "\nx\n```",
                 {code(QString(20, u'a'), "x")}},
        SplitRow{"tagCutToTwentyUserPerceivedCharacters",
                 "```" + family.repeated(30) + "\nx\n```",
                 {code(family.repeated(20), "x")}},
        SplitRow{"tagWithCombiningMarks",
                 "```" + QStringLiteral("e\u0301").repeated(25) + "\nx\n```",
                 {code(QStringLiteral("e\u0301").repeated(20), "x")}},
        SplitRow{"twoFencesInARow", "```\n```", {code(std::nullopt, "")}},
        SplitRow{"fourBackquotesGiveOneBackquoteTag", "````\nx\n```", {code("`", "x")}},
        SplitRow{"closingFenceIgnoresItsTail",
                 "```sh\nls\n``` trailing words\nafter",
                 {code("sh", "ls"), text("after")}},
        SplitRow{"unclosedFenceTakesTheRest",
                 "Intro\n```python\nprint(1)\n\nMore prose",
                 {text("Intro"), code("python", "print(1)\n\nMore prose")}},
        SplitRow{"codeKeepsIndentationAndEdgeLines",
                 "```\n\n    indented\n\n```",
                 {code(std::nullopt, "\n    indented\n")}},
        SplitRow{
            "spacesAfterClosingFenceAreProse", "```\nx\n```\n   ", {code(std::nullopt, "x"), text("   ")}},
        SplitRow{"twoBackquotesAreProse", "``not a fence``", {text("``not a fence``")}},
        SplitRow{"otherLineBreaksTrimmedFromProse",
                 QStringLiteral("\u2028\u0085\x0bword\u2029\x0c"),
                 {text("word")}},
        SplitRow{"crlfLinesFindTheFence",
                 "Look:\r\n```js\r\nlet a = 1;\r\nlet b = 2;\r\n```\r\nEnd\r\n",
                 {text("Look:"), code("js", "let a = 1;\nlet b = 2;"), text("End")}},
        SplitRow{"loneCarriageReturnDoesNotCut", "a\rb", {text("a\rb")}},
        SplitRow{"carriageReturnBeforeFenceLineEndIsDropped", "```\r\nx\r\n```", {code(std::nullopt, "x")}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
