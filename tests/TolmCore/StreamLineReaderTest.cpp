/*
 * Checks that a byte stream is cut into the same lines however it is sliced on arrival, and that
 * the reader keeps little in memory. A helper plays the caller's part: append a slice, take lines
 * until the reader reports that it needs more or that a line is too long, and ask for the rest
 * once the stream is over. The table test repeats that for a range of slice sizes, and two
 * separate tests cover a carriage return at the end of a slice and a long stream.
 */
#include "TolmCore/StreamLineReader.h"

#include <QList>

#include <gtest/gtest.h>
#include <vector>

using tolm::StreamLineReader;

namespace {

struct Reading {
    QList<QByteArray> lines;
    bool tooLong = false;
    QByteArray rest;
};

// Feeds the stream in slices of the given size, reading every line each slice completes.
Reading read(const QByteArray& stream, qsizetype slice, qint64 limit) {
    StreamLineReader reader(limit);
    Reading reading;
    // The slice size must be positive or the loop would not move on. A line that is too long ends
    // the whole reading, since the stream is not fed any further after it.
    for (qsizetype at = 0; at < stream.size() && !reading.tooLong; at += slice) {
        reader.append(stream.mid(at, slice));
        QByteArray line;
        for (;;) {
            const StreamLineReader::Next next = reader.next(line);
            if (next == StreamLineReader::Next::line) {
                reading.lines.append(line);
                continue;
            }
            // Either the reader needs more bytes, and the outer loop brings the next slice, or the
            // line is too long and both loops end.
            reading.tooLong = next == StreamLineReader::Next::tooLong;
            break;
        }
    }
    // The rest is the text after the last line end. It is taken after the last slice, because
    // until then it could still grow into a line.
    if (!reading.tooLong) {
        reading.rest = reader.takeRest();
    }
    return reading;
}

struct ReaderCase {
    const char* name;
    QByteArray stream;
    qint64 limit;
    QList<QByteArray> lines;
    bool tooLong;
    QByteArray rest;
    friend void PrintTo(const ReaderCase& row, std::ostream* out) { *out << row.name; }
};

class StreamLineReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(StreamLineReaderCases, GivesTheSameLinesWhateverTheSlices) {
    const ReaderCase& row = GetParam();
    // Runs from single bytes to one more than the stream's length. For the six bytes of
    // "a\r\nb\r\n" that is 1 to 7, so some sizes part a carriage return from its line feed and the
    // last ones deliver everything at once. An empty stream still gets one round.
    for (qsizetype slice = 1; slice <= row.stream.size() + 1; ++slice) {
        SCOPED_TRACE(slice);
        const Reading reading = read(row.stream, slice, row.limit);
        EXPECT_EQ(reading.tooLong, row.tooLong);
        // Lines such as "ok" may have been handed out before the long one was found, so the lines
        // and the rest are not compared for these rows.
        if (!row.tooLong) {
            EXPECT_EQ(reading.lines, row.lines);
            EXPECT_EQ(reading.rest, row.rest);
        }
    }
}

// In "a\r\r\n\rb\nc\r\nd", "a" ends at the first carriage return, the next pair ends an empty
// line, the lone carriage return ends another, and "d" has no end and stays as the rest. The limit
// counts the text without its line end: five characters pass with a limit of 5 and six do not,
// finished or unfinished.
INSTANTIATE_TEST_SUITE_P(
    Rows, StreamLineReaderCases,
    ::testing::Values(
        ReaderCase{
            "EventLines", "data: {\"a\":1}\n\ndata: x\n", 64, {"data: {\"a\":1}", "", "data: x"}, false, ""},
        ReaderCase{"CarriageReturnLineFeed", "a\r\nb\r\n", 64, {"a", "b"}, false, ""},
        ReaderCase{"CarriageReturnsAloneEndLines", "a\rb\r\rc\n", 64, {"a", "b", "", "c"}, false, ""},
        ReaderCase{"MixedLineEnds", "a\r\r\n\rb\nc\r\nd", 64, {"a", "", "", "b", "c"}, false, "d"},
        ReaderCase{"UnterminatedRestIsKept", "a\r\nrest", 64, {"a"}, false, "rest"},
        ReaderCase{"CarriageReturnAtTheEnd", "a\nb\r", 64, {"a", "b"}, false, ""},
        ReaderCase{"LineAtTheLimit", "12345\r\n", 5, {"12345"}, false, ""},
        ReaderCase{"FinishedLineOverTheLimit", "ok\n123456\n", 5, {}, true, ""},
        ReaderCase{"UnfinishedLineOverTheLimit", "ok\n1234567", 5, {}, true, ""},
        ReaderCase{"EmptyStream", "", 5, {}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamLineReader, HandsOutALineAtItsCarriageReturnWithoutWaitingForTheNextByte) {
    StreamLineReader reader(64);
    QByteArray line;
    reader.append("data: a\r");
    ASSERT_EQ(reader.next(line), StreamLineReader::Next::line);
    EXPECT_EQ(line, "data: a");
    // The line feed at the start of this slice belongs to the carriage return already handled. If
    // it were not swallowed, an empty line would come out before "data: b".
    reader.append("\ndata: b\r");
    ASSERT_EQ(reader.next(line), StreamLineReader::Next::line);
    EXPECT_EQ(line, "data: b");
    // The carriage return has already given its line, so there is nothing more to hand out, not
    // even an empty line.
    EXPECT_EQ(reader.next(line), StreamLineReader::Next::incomplete);
}

TEST(StreamLineReader, HoldsNoMoreThanTheUnreadPartOfALongStream) {
    StreamLineReader reader(1024);
    const QByteArray event = "data: {\"type\":\"delta\",\"text\":\"word \"}\n";
    qsizetype mostHeld = 0;
    int lines = 0;
    // Each round adds one whole event's worth of bytes in two parts, starting at a shifting place:
    // with i = 3, all but the first three bytes, then those three. So each round brings exactly
    // one line feed, and the lines counted must come close to 20,000.
    for (int i = 0; i < 20'000; ++i) {
        // Slices that never line up with the lines.
        reader.append(event.mid(i % 7));
        reader.append(event.first(i % 7));
        QByteArray line;
        while (reader.next(line) == StreamLineReader::Next::line) {
            ++lines;
        }
        // Measured after the waiting lines are taken, so it counts the unread tail and whatever
        // read bytes the reader still holds. The bound is four events, although the whole stream
        // is 20,000 events long.
        mostHeld = std::max(mostHeld, reader.heldBytes());
    }
    EXPECT_GE(lines, 19'999);
    EXPECT_LE(mostHeld, 4 * event.size());
}

} // namespace
