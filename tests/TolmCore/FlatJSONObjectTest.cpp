/*
 * Compares a parser for simple JSON objects with Qt's full parser. Each row says whether
 * FlatJSONObject should accept the bytes; where it does, the same bytes go through QJsonDocument
 * and the members must agree in number, name and text.
 */
#include "TolmCore/FlatJSONObject.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using tolm::FlatJSONObject;

namespace {

// A flat reading must give exactly what the full parser gives; anything it declines goes to that parser.
struct FlatCase {
    const char* name;
    QByteArray json;
    // False means only that the flat parser declines; the bytes may still be valid JSON, as with a
    // number, a nested object or an escaped key.
    bool flat;
    friend void PrintTo(const FlatCase& row, std::ostream* out) { *out << row.name; }
};

class FlatJSONObjectCases : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatJSONObjectCases, ReadsOnlyWhatTheFullParserReadsAlike) {
    const FlatCase& row = GetParam();
    const auto flat = FlatJSONObject::parse(row.json);
    ASSERT_EQ(flat.has_value(), row.flat);
    // A declined row has no members to compare.
    if (!flat) {
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(row.json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject object = document.object();
    // Equal counts, together with the lookup of each flat key below, show that no member was lost.
    ASSERT_EQ(object.size(), flat->members().size());
    for (const auto& [key, value] : flat->members()) {
        const QJsonValue full = object.value(QString::fromUtf8(key));
        // A key missing from the full reading gives an undefined value, which fails here too.
        ASSERT_TRUE(full.isString()) << key.constData();
        EXPECT_EQ(full.toString(), value) << key.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FlatJSONObjectCases,
    ::testing::Values(FlatCase{"Delta", R"({"type":"delta","text":"Hello "})", true},
                      FlatCase{"SpacesEverywhere", " {\t\"type\" :\r\n \"x\" , \"text\":\"\" } \n", true},
                      FlatCase{"Empty", "{}", true},
                      FlatCase{"SimpleEscapes", R"({"text":"a\"b\\c\/d\be\ff\ng\rh\ti"})", true},
                      FlatCase{"UnicodeEscapes", R"({"text":"\u00e9\u4E2D\ud83d\ude00\u0000"})", true},
                      FlatCase{"RawUtf8", "{\"text\":\"caf\xc3\xa9 \xf0\x9f\x98\x80\"}", true},
                      FlatCase{"LoneHighSurrogate", R"({"text":"\ud83d"})", false},
                      FlatCase{"LoneLowSurrogate", R"({"text":"\ude00x"})", false},
                      FlatCase{"HighThenNotLow", R"({"text":"\ud83d\u0041"})", false},
                      FlatCase{"ShortUnicodeEscape", R"({"text":"\u12"})", false},
                      FlatCase{"UnknownEscape", R"({"text":"\x41"})", false},
                      FlatCase{"RawControlCharacter", "{\"text\":\"a\tb\"}", false},
                      FlatCase{"Number", R"({"type":"x","n":1})", false},
                      FlatCase{"Null", R"({"type":null})", false},
                      FlatCase{"Nested", R"({"type":"x","activity":{}})", false},
                      FlatCase{"RepeatedKey", R"({"type":"a","type":"b"})", false},
                      FlatCase{"EscapedKey", R"({"t\u0079pe":"a"})", false},
                      FlatCase{"TrailingComma", R"({"type":"a",})", false},
                      FlatCase{"BytesAfterTheObject", R"({"type":"a"} x)", false},
                      FlatCase{"Unterminated", R"({"type":"a)", false}, FlatCase{"Array", R"(["a"])", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
