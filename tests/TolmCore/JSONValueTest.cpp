/*
 * Pins down which JSON values are read as a number, as a whole number or as a three-digit approval
 * number. Each table row holds a JSON literal that is really parsed and then given to the reader
 * under test, whose result must equal the row's optional; std::nullopt means that the value is
 * refused. The number readers convert neither booleans nor text, while an approval number may
 * arrive as a number or as text.
 */
#include "TolmCore/JSONValue.h"

#include "TolmCore/ApprovalNumber.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Values as they arrive: parsed from JSON text, so that integer and double storage both occur.
QJsonValue parsed(const char* json) {
    // The literal is wrapped in an object and fetched by its key. One that does not parse would
    // come back as Undefined and so satisfy a row expecting nothing, which is why rows must hold
    // valid JSON.
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + json + "}").object().value("v");
}

struct NumberCase {
    const char* name;
    const char* json;
    std::optional<double> asDouble;
    std::optional<qint64> asInteger;
    friend void PrintTo(const NumberCase& row, std::ostream* out) { *out << row.name; }
};

class JSONNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JSONNumbers, ReadStrictly) {
    const auto& row = GetParam();
    const QJsonValue value = parsed(row.json);
    EXPECT_EQ(tolm::JSONValue::doubleValue(value), row.asDouble);
    EXPECT_EQ(tolm::JSONValue::integer(value), row.asInteger);
}

// Whole numbers must stay below 2^53 in size: 9007199254740991 passes, while 9007199254740992 is
// still read as a double but gives no integer, since from there on doubles cannot tell all
// neighbouring integers apart.
INSTANTIATE_TEST_SUITE_P(
    Table, JSONNumbers,
    ::testing::Values(
        NumberCase{"trueIsNoNumber", "true", std::nullopt, std::nullopt},
        NumberCase{"falseIsNoNumber", "false", std::nullopt, std::nullopt},
        NumberCase{"integralDouble", "5.0", 5.0, 5}, NumberCase{"fraction", "5.5", 5.5, std::nullopt},
        NumberCase{"twoToThe53", "9007199254740992", 9007199254740992.0, std::nullopt},
        NumberCase{"belowTwoToThe53", "9007199254740991", 9007199254740991.0, 9007199254740991},
        NumberCase{"negativeBelowLimit", "-9007199254740991", -9007199254740991.0, -9007199254740991},
        NumberCase{"text", "\"5\"", std::nullopt, std::nullopt},
        NumberCase{"null", "null", std::nullopt, std::nullopt},
        NumberCase{"object", "{}", std::nullopt, std::nullopt}, NumberCase{"exponent", "1e3", 1000.0, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// JSON text has no way to write Undefined, so this value is built directly instead of standing in
// the table.
TEST(JSONNumbers, AbsentValueIsNothing) {
    EXPECT_EQ(tolm::JSONValue::doubleValue(QJsonValue(QJsonValue::Undefined)), std::nullopt);
    EXPECT_EQ(tolm::JSONValue::integer(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

struct ApprovalCase {
    const char* name;
    const char* json;
    std::optional<QString> expected;
    friend void PrintTo(const ApprovalCase& row, std::ostream* out) { *out << row.name; }
};

class ApprovalNumbers : public ::testing::TestWithParam<ApprovalCase> {};

TEST_P(ApprovalNumbers, ReadThreeDigits) {
    EXPECT_EQ(tolm::ApprovalNumber::valid(parsed(GetParam().json)), GetParam().expected);
}

// Whole numbers from 0 to 999 are padded to three digits, so 5.0 gives "005". Text is not padded:
// "12" is refused, and so are three digits from outside ASCII.
INSTANTIATE_TEST_SUITE_P(
    Table, ApprovalNumbers,
    ::testing::Values(
        ApprovalCase{"largest", "999", QString("999")}, ApprovalCase{"padded", "5.0", QString("005")},
        ApprovalCase{"zero", "0", QString("000")}, ApprovalCase{"text", "\"007\"", QString("007")},
        ApprovalCase{"thousand", "1000", std::nullopt}, ApprovalCase{"negative", "-1", std::nullopt},
        ApprovalCase{"fraction", "5.5", std::nullopt}, ApprovalCase{"boolean", "true", std::nullopt},
        ApprovalCase{"fourDigitText", "\"1234\"", std::nullopt},
        ApprovalCase{"twoDigitText", "\"12\"", std::nullopt},
        ApprovalCase{"fullWidthDigits", "\"\xef\xbc\x91\xef\xbc\x92\xef\xbc\x93\"", std::nullopt},
        ApprovalCase{"arabicIndicDigits", "\"\xd9\xa1\xd9\xa2\xd9\xa3\"", std::nullopt},
        ApprovalCase{"null", "null", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
