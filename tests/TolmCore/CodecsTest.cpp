/*
 * Checks PKCE pairs, URL-safe Base64 encoding and strict Base64 decoding against known strings.
 * The PKCE and encoding tests call the codecs directly. Strict decoding runs from a table in which
 * a row pairs a text with the bytes it must yield or with a refusal, so a new rule needs just a
 * new row.
 */
#include "TolmCore/Base64.h"
#include "TolmCore/Base64URL.h"
#include "TolmCore/PKCE.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(PKCE, MatchesTheRfc7636AppendixBExample) {
    const auto pair = tolm::PKCE::pair("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(pair.challenge, "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ(pair.verifier, "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
}

TEST(PKCE, GeneratesFreshUrlSafeVerifiersWhoseChallengeMatches) {
    const auto first = tolm::PKCE::generate();
    const auto second = tolm::PKCE::generate();
    EXPECT_NE(first.verifier, second.verifier);
    // 32 bytes are 256 bits, which take 43 Base64 characters of 6 bits without padding. A SHA-256
    // digest therefore has this length too.
    const QRegularExpression urlSafe("^[A-Za-z0-9_-]{43}$");
    for (const auto& pair : {first, second}) {
        EXPECT_TRUE(urlSafe.match(pair.verifier).hasMatch()) << pair.verifier.toStdString();
        EXPECT_TRUE(urlSafe.match(pair.challenge).hasMatch()) << pair.challenge.toStdString();
        // Rebuilding from the verifier alone must give an equal pair, which ties the challenge to
        // its own verifier.
        EXPECT_EQ(tolm::PKCE::pair(pair.verifier), pair);
    }
}

TEST(Base64URL, EncodesWithoutPaddingInTheUrlAlphabet) {
    EXPECT_EQ(tolm::Base64URL::encode({}), "");
    EXPECT_EQ(tolm::Base64URL::encode(QByteArray(1, 'a')).size(), 2);
    EXPECT_EQ(tolm::Base64URL::encode(QByteArray(2, 'a')).size(), 3);
    EXPECT_EQ(tolm::Base64URL::encode(QByteArray(3, 'a')).size(), 4);
    // The bits 111110 111111 1111 are padded with two zeros to 62, 63 and 60, hence "-", "_" and
    // "8".
    EXPECT_EQ(tolm::Base64URL::encode(QByteArray("\xFB\xFF", 2)), "-_8");
}

struct StrictCase {
    const char* name;
    const char* text;
    // nullopt means the text was refused, which differs from a successful decode to no bytes.
    std::optional<QByteArray> expected;
    friend void PrintTo(const StrictCase& row, std::ostream* out) { *out << row.name; }
};

class StrictBase64 : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictBase64, DecodesOnlyCanonicalText) {
    EXPECT_EQ(tolm::Base64::decodeStrict(QString::fromLatin1(GetParam().text)), GetParam().expected);
}

// "YR==" carries the same eight leading bits as "YQ==" but leaves a nonzero bit over, so accepting
// it would give "a" two spellings.
INSTANTIATE_TEST_SUITE_P(Table, StrictBase64,
                         ::testing::Values(StrictCase{"empty", "", QByteArray()},
                                           StrictCase{"twoPadding", "YQ==", QByteArray("a")},
                                           StrictCase{"onePadding", "YWI=", QByteArray("ab")},
                                           StrictCase{"noPadding", "YWJj", QByteArray("abc")},
                                           StrictCase{"standardAlphabet", "+/8=", QByteArray("\xFB\xFF", 2)},
                                           StrictCase{"urlAlphabet", "-_8=", std::nullopt},
                                           StrictCase{"missingPadding", "YQ", std::nullopt},
                                           StrictCase{"whiteSpace", "YW Jj", std::nullopt},
                                           StrictCase{"lineBreak", "YWJj\n", std::nullopt},
                                           StrictCase{"strayBits", "YR==", std::nullopt},
                                           StrictCase{"paddingInside", "YQ==YWJj", std::nullopt},
                                           StrictCase{"threePadding", "Y===", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
