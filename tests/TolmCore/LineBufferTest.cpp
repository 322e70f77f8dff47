/*
 * Tests a buffer that turns arriving bytes into complete lines of text while holding no more than
 * a fixed number of bytes. Each table row is fed twice, once in its own chunks and once a byte at
 * a time, and both runs must give the same lines and the same leftover from the closing finish
 * call. Lines that are too long or are not valid UTF-8 vanish without harming the lines after
 * them. The separate tests cover reuse after finish, an endless line and a large limit.
 */
#include "TolmCore/LineBuffer.h"

#include <gtest/gtest.h>
#include <vector>

using tolm::LineBuffer;

namespace {

struct FeedCase {
    const char* name;
    // Counted in bytes up to the line feed, carriage return included: with a limit of 4, "abcd\n"
    // is kept but "abcd\r\n" is dropped.
    qint64 limit;
    std::vector<QByteArray> chunks;
    QStringList lines;
    // Text left without a line feed at the end; it keeps its carriage return, and is std::nullopt
    // when nothing is left, the rest is being discarded or its bytes are invalid.
    std::optional<QString> finished;
    friend void PrintTo(const FeedCase& row, std::ostream* out) { *out << row.name; }
};

struct Outcome {
    QStringList lines;
    std::optional<QString> finished;
};

Outcome feedInChunks(const FeedCase& row) {
    LineBuffer buffer(row.limit);
    Outcome outcome;
    for (const QByteArray& chunk : row.chunks) {
        outcome.lines += buffer.append(chunk);
        // This has to be EXPECT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns an Outcome.
        EXPECT_LE(buffer.pendingSize(), row.limit);
    }
    outcome.finished = buffer.finish();
    return outcome;
}

Outcome feedByteByByte(const FeedCase& row) {
    LineBuffer buffer(row.limit);
    Outcome outcome;
    for (const QByteArray& chunk : row.chunks) {
        for (char byte : chunk) {
            // The view points at the loop variable, so it is valid just for this call; bytes that
            // must outlast it have to be copied by the buffer.
            outcome.lines += buffer.append(QByteArrayView(&byte, 1));
            EXPECT_LE(buffer.pendingSize(), row.limit);
        }
    }
    outcome.finished = buffer.finish();
    return outcome;
}

class LineBufferFeed : public ::testing::TestWithParam<FeedCase> {};

TEST_P(LineBufferFeed, GivesTheSameLinesWhateverTheChunking) {
    const auto& row = GetParam();
    for (const Outcome& outcome : {feedInChunks(row), feedByteByByte(row)}) {
        EXPECT_EQ(outcome.lines, row.lines);
        EXPECT_EQ(outcome.finished, row.finished);
    }
}

const QString cafe = QStringLiteral("caf\u00e9");
const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");

// In the first row "cd" and "efg" join across chunks to five bytes, one over the limit, so that
// line is lost while "ab" and "h" survive. Length is measured in bytes, not characters: three
// two-byte letters make six and exceed a limit of 4.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBufferFeed,
    ::testing::Values(
        FeedCase{"carriageReturnThenOverLongLine", 4, {"ab\r\ncd", "efg\nh\n"}, {"ab", "h"}, std::nullopt},
        FeedCase{"twoLineFeedsGiveOneEmptyLine", 4, {"x\n\ny\n"}, {"x", "", "y"}, std::nullopt},
        FeedCase{"exactlyTheLimitSurvives", 4, {"abcd\n"}, {"abcd"}, std::nullopt},
        FeedCase{"oneByteOverIsDropped", 4, {"abcde\nok\n"}, {"ok"}, std::nullopt},
        FeedCase{"carriageReturnCountsTowardTheLimit", 4, {"abcd\r\nok\n"}, {"ok"}, std::nullopt},
        FeedCase{"onlyOneCarriageReturnRemoved", 8, {"a\r\r\n"}, {"a\r"}, std::nullopt},
        FeedCase{"innerCarriageReturnKept", 8, {"a\rb\n"}, {"a\rb"}, std::nullopt},
        FeedCase{"characterSplitAcrossAppends", 16, {"caf\xC3", "\xA9\n"}, {cafe}, std::nullopt},
        FeedCase{
            "fourByteCharacterInFourAppends", 16, {"\xF0", "\x9F", "\x98", "\x80\n"}, {face}, std::nullopt},
        FeedCase{"multibyteCountsBytes", 4, {"\xC3\xA9\xC3\xA9\xC3\xA9\nok\n"}, {"ok"}, std::nullopt},
        FeedCase{"invalidByteDropsOnlyItsLine", 16, {"a\xFF\nb\n"}, {"b"}, std::nullopt},
        FeedCase{"truncatedCharacterDropsItsLine", 16, {"a\xC3\nb\n"}, {"b"}, std::nullopt},
        FeedCase{"encodedSurrogateIsInvalid", 16, {"\xED\xA0\x80\nb\n"}, {"b"}, std::nullopt},
        FeedCase{"finishKeepsTrailingCarriageReturn", 16, {"abc\r"}, {}, QStringLiteral("abc\r")},
        FeedCase{"finishWhileDiscardingGivesNothing", 4, {"abcdefg"}, {}, std::nullopt},
        FeedCase{"finishOnEmptyGivesNothing", 4, {}, {}, std::nullopt},
        FeedCase{"finishOfInvalidUtf8GivesNothing", 4, {"\xFF"}, {}, std::nullopt},
        FeedCase{"finishAfterLastLineFeedGivesNothing", 4, {"ab\n"}, {"ab"}, std::nullopt},
        FeedCase{"zeroLimitKeepsOnlyEmptyLines", 0, {"a\n\n"}, {""}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineBuffer, FinishLeavesTheBufferAsNew) {
    LineBuffer buffer(4);
    EXPECT_TRUE(buffer.append("abcdef").isEmpty());
    EXPECT_TRUE(buffer.isDiscarding());
    EXPECT_EQ(buffer.finish(), std::nullopt);
    EXPECT_FALSE(buffer.isDiscarding());
    // If finish left the discarding state on, "ok" would be swallowed as the tail of the overlong
    // line.
    EXPECT_EQ(buffer.append("ok\n"), QStringList{"ok"});
}

TEST(LineBuffer, HoldsNoMoreThanTheLimitOfAnEndlessLine) {
    LineBuffer buffer(1024);
    const QByteArray chunk(64 * 1024, 'x');
    for (int round = 0; round < 32; ++round) {
        EXPECT_TRUE(buffer.append(chunk).isEmpty());
        EXPECT_LE(buffer.pendingSize(), 1024);
    }
    // The first line feed ends the 2 MiB line being discarded, and reading starts again right
    // after it.
    EXPECT_EQ(buffer.append("\nnext\n"), QStringList{"next"});
}

TEST(LineBuffer, KeepsALineOfTheRunnerLimit) {
    constexpr qint64 limit = 524288;
    LineBuffer buffer(limit);
    const QByteArray line(limit, 'a');
    // One append holds far more than the limit, which applies to each line separately: the first
    // line fits exactly, the second is one byte over and disappears, and "end" follows.
    const QStringList lines = buffer.append(line + "\n" + line + "b\nend\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), limit);
    EXPECT_EQ(lines[1], "end");
}

} // namespace
