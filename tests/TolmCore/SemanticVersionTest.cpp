/*
 * Checks how version text is parsed, printed and ordered. A single parameterized test runs a table
 * in which each row pairs an input with the three numbers it must give, or with nullopt where it
 * must be refused, so a new parsing rule needs one new row. The printing and ordering tests build
 * their values through parse too, so a parsing failure shows up there as well.
 */
#include "TolmCore/SemanticVersion.h"

#include <gtest/gtest.h>

using tolm::SemanticVersion;

namespace {

struct ParseCase {
    const char* name;
    QString text;
    std::optional<SemanticVersion> expected;
    // gtest finds this friend by argument-dependent lookup and prints the row's name when a row
    // fails, where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.name; }
};

class SemanticVersionParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SemanticVersionParse, ReadsOrRefuses) {
    const auto& row = GetParam();
    EXPECT_EQ(SemanticVersion::parse(row.text), row.expected) << row.text.toStdString();
}

// A dash cuts off what follows, yet an empty part before it is skipped: "-1.2.3" still gives 1, 2,
// 3, while "---" leaves nothing to read. A plus label is not cut, so the third piece is "3+build"
// and fails as a number. Trimming takes spaces, tabs and the no-break space from the ends, but
// neither a line feed nor a space inside.
INSTANTIATE_TEST_SUITE_P(
    Table, SemanticVersionParse,
    ::testing::Values(
        ParseCase{"plain", "1.2.3", SemanticVersion{1, 2, 3}},
        ParseCase{"spaceAndTab", " 1.2.3\t", SemanticVersion{1, 2, 3}},
        ParseCase{"noBreakSpace", QStringLiteral("\u00a01.2.3"), SemanticVersion{1, 2, 3}},
        ParseCase{"lineFeedKept", "1.2.3\n", std::nullopt},
        ParseCase{"preRelease", "1.2.3-beta.1", SemanticVersion{1, 2, 3}},
        ParseCase{"leadingDash", "-1.2.3", SemanticVersion{1, 2, 3}},
        ParseCase{"onlyDashes", "---", std::nullopt}, ParseCase{"leadingV", "v1.2.3", std::nullopt},
        ParseCase{"twoPieces", "1.2", std::nullopt}, ParseCase{"fourPieces", "1.2.3.4", std::nullopt},
        ParseCase{"emptyMiddle", "1..3", std::nullopt}, ParseCase{"letterPiece", "1.2.x", std::nullopt},
        ParseCase{"empty", "", std::nullopt}, ParseCase{"buildLabel", "1.2.3+build.5", std::nullopt},
        ParseCase{"leadingZeros", "01.002.3", SemanticVersion{1, 2, 3}},
        ParseCase{"plusSign", "+1.2.3", SemanticVersion{1, 2, 3}},
        ParseCase{"doubleSign", "++1.2.3", std::nullopt},
        ParseCase{"fullWidthDigit", QStringLiteral("\uff11.2.3"), std::nullopt},
        ParseCase{"twentyDigits", "12345678901234567890.0.0", std::nullopt},
        ParseCase{"largestInteger", "9223372036854775807.0.0", SemanticVersion{9223372036854775807LL, 0, 0}},
        ParseCase{"innerSpace", "1. 2.3", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SemanticVersion, WritesPlainDecimal) {
    // The piece "012" is read as decimal 12, not as octal 10, and the zeros do not come back in
    // the output.
    EXPECT_EQ(SemanticVersion::parse("01.012.0")->description(), "1.12.0");
}

TEST(SemanticVersion, OrdersNumerically) {
    // Dereferences without a check, so pass it text that parse accepts.
    const auto v = [](const char* text) { return *SemanticVersion::parse(text); };
    // Compared as text, "1.10.0" would come before "1.9.9"; this holds because 10 and 9 are
    // compared as numbers.
    EXPECT_GT(v("1.10.0"), v("1.9.9"));
    EXPECT_GT(v("2.0.0"), v("1.99.99"));
    EXPECT_GT(v("1.2.4"), v("1.2.3"));
    // The label is gone after parsing, so both sides are the same value and neither is less than
    // the other.
    EXPECT_FALSE(v("1.2.3") < v("1.2.3-rc"));
    EXPECT_FALSE(v("1.2.3") > v("1.2.3-rc"));
    EXPECT_EQ(v("1.2.3"), v("1.2.3-rc"));
}

} // namespace
