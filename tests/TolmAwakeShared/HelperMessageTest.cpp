/*
 * Covers both layers of the helper protocol: frames that carry a length before their body, and the
 * JSON requests and replies inside them. The frame tests feed raw bytes to the reader in awkward
 * pieces and with bad lengths. The message tests fix the wire text and check that decoding accepts
 * only known calls with correctly typed fields.
 */
#include "TolmAwakeShared/HelperMessage.h"

#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/HelperFrame.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

using namespace tolm;

TEST(HelperFrame, PrefixesTheBigEndianLength) {
    // The explicit size is needed because the header contains zero bytes, which would otherwise
    // end the string at once.
    EXPECT_EQ(HelperFrame::encode("{}"), QByteArray("\x00\x00\x00\x02{}", 6));
    // 65536 is the largest body allowed and is 0x00010000, so the bytes are 00 01 00 00. One byte
    // more throws, and so does an empty body.
    EXPECT_EQ(HelperFrame::encode(QByteArray(65536, 'x')).left(4), QByteArray("\x00\x01\x00\x00", 4));
    EXPECT_THROW(HelperFrame::encode(QByteArray()), AwakeCodingError);
    EXPECT_THROW(HelperFrame::encode(QByteArray(65537, 'x')), AwakeCodingError);
}

TEST(HelperFrameReader, CutsFramesThatArriveInPieces) {
    const QByteArray stream = HelperFrame::encode("{\"a\":1}") + HelperFrame::encode(QByteArray(65536, 'y'));
    HelperFrameReader reader;
    QList<QByteArray> frames;
    // The first frame takes 4 + 7 = 11 bytes, so the second piece of 7 holds its end and the start
    // of the next header. The reader must keep those leftover bytes.
    for (qsizetype offset = 0; offset < stream.size(); offset += 7) {
        reader.append(stream.mid(offset, 7));
        while (auto frame = reader.next()) {
            frames.append(*frame);
        }
    }
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], "{\"a\":1}");
    EXPECT_EQ(frames[1].size(), 65536);
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.buffered(), 0);
}

// The lengths are 0, 65537 and the largest 32-bit value; each is refused from the header alone.
TEST(HelperFrameReader, FailsForGoodOnAnEmptyOrOversizedFrame) {
    for (const QByteArray& header : {QByteArray("\x00\x00\x00\x00", 4), QByteArray("\x00\x01\x00\x01", 4),
                                     QByteArray("\xFF\xFF\xFF\xFF", 4)}) {
        HelperFrameReader reader;
        reader.append(header + "{}");
        EXPECT_EQ(reader.next(), std::nullopt);
        EXPECT_TRUE(reader.failed());
        // A valid frame afterwards changes nothing: once a length is wrong, the reader cannot tell
        // where the next frame begins.
        reader.append(HelperFrame::encode("{}"));
        EXPECT_EQ(reader.next(), std::nullopt);
    }
}

TEST(HelperMessage, CodesRequestsAndRepliesWithAbsentFieldsLeftOut) {
    // The argument is itself JSON carried as a string, which is why its quotes are escaped in the
    // expected text.
    const HelperRequest hold{7, HelperCall::hold, QStringLiteral("{\"x\":1}")};
    EXPECT_EQ(AwakeJSON::encode(hold), R"({"arg":"{\"x\":1}","call":"hold","id":7})");
    EXPECT_EQ(AwakeJSON::encode(HelperRequest{8, HelperCall::status, std::nullopt}),
              R"({"call":"status","id":8})");
    EXPECT_EQ(AwakeJSON::decode<HelperRequest>(AwakeJSON::encode(hold)), hold);

    EXPECT_EQ(AwakeJSON::encode(HelperReply{7, std::nullopt, std::nullopt}), R"({"id":7})");
    // An empty message is still a message: it is written as "" and reads back as present, while
    // null or a missing key reads as absent.
    const HelperReply emptyMessage{9, QStringLiteral("{}"), QString()};
    EXPECT_EQ(AwakeJSON::encode(emptyMessage), R"({"data":"{}","id":9,"message":""})");
    const auto decoded = AwakeJSON::decode<HelperReply>(AwakeJSON::encode(emptyMessage));
    ASSERT_TRUE(decoded.message);
    EXPECT_TRUE(decoded.message->isEmpty());
    EXPECT_EQ(AwakeJSON::decode<HelperReply>(R"({"id":3,"message":null})").message, std::nullopt);
}

// Each name is checked in both directions, so a new call needs a row here.
TEST(HelperMessage, EveryCallTravelsByItsWireName) {
    const std::pair<HelperCall, const char*> calls[] = {
        {HelperCall::helperInfo, R"({"call":"helperInfo","id":1})"},
        {HelperCall::hold, R"({"call":"hold","id":1})"},
        {HelperCall::release, R"({"call":"release","id":1})"},
        {HelperCall::status, R"({"call":"status","id":1})"},
    };
    for (const auto& [call, json] : calls) {
        const HelperRequest request{1, call, std::nullopt};
        EXPECT_EQ(AwakeJSON::encode(request), json);
        EXPECT_EQ(AwakeJSON::decode<HelperRequest>(json), request) << json;
    }
}

TEST(HelperMessage, RefusesRequestsThatAreNotTheHelpersCalls) {
    // The rows are a missing id, an id sent as text, an unknown call, a known call in the wrong
    // case and an argument that is not a string.
    for (const char* json :
         {R"({"call":"status"})", R"({"id":"1","call":"status"})", R"({"id":1,"call":"sleep"})",
          R"({"id":1,"call":"Status"})", R"({"id":1,"call":"hold","arg":5})"}) {
        EXPECT_THROW(AwakeJSON::decode<HelperRequest>(json), AwakeCodingError) << json;
    }
}

} // namespace
