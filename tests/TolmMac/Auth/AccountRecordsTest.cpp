/*
 * Checks what the account records work out from optional and possibly malformed data: a name and
 * initials to show, a photo address, a decoded profile, a stored session and provider names. The
 * records are built directly or decoded from JSON literals, and the current time is an argument,
 * so nothing depends on a network, a keychain or a real clock. The three parameterised suites
 * share one pattern: a row struct, a fixture that takes it, and an instantiation that names each
 * test after its row. Those names must be unique within a suite and made of characters GoogleTest
 * allows in test names.
 */
#include "TolmMac/Auth/AccountProfile.h"
#include "TolmMac/Auth/AuthUser.h"
#include "TolmMac/Auth/OAuthProvider.h"
#include "TolmMac/Auth/StoredSession.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using tolm::AccountProfile;
using tolm::AuthUser;

struct NameRow {
    const char* name;
    std::optional<QString> userName;
    std::optional<QString> email;
    QString displayName;
    QString initials;
    // GoogleTest finds this through argument-dependent lookup and prints the row's name instead of
    // its raw bytes.
    friend void PrintTo(const NameRow& row, std::ostream* out) { *out << row.name; }
};

class DisplayNames : public ::testing::TestWithParam<NameRow> {};

TEST_P(DisplayNames, FallBackAndGiveInitials) {
    const NameRow& row = GetParam();
    // AuthUser takes the email before the name, the reverse of NameRow. Both are optional strings,
    // so swapping them would still compile.
    const AuthUser user{"id", row.email, row.userName, std::nullopt};
    EXPECT_EQ(user.displayName(), row.displayName);
    EXPECT_EQ(user.initials(), row.initials);
}

// A name that is only white space gives way to the email's part before the @, with leading @ signs
// skipped: "@@x@y" gives "x". Any other name is shown unchanged, even untrimmed. Initials come
// from the first two words, split at spaces, hyphens, dots and underscores, so "jean--luc_picard"
// gives JL. "-._ -" has no word at all, so it is shown as it is and its initial falls back to T.
INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayNames,
    ::testing::Values(
        NameRow{"FullName", QString("ada lovelace"), QString("a@b.c"), "ada lovelace", "AL"},
        NameRow{"NameKeptUntrimmed", QString(" Ada "), std::nullopt, " Ada ", "A"},
        NameRow{"BlankNameUsesEmail", QString("  \t"), QString("grace@navy.mil"), "grace", "G"},
        NameRow{"EmailWithLeadingAt", std::nullopt, QString("@@x@y"), "x", "X"},
        NameRow{"NothingGivesTolmUser", QString("   "), std::nullopt, "Tolm user", "TU"},
        NameRow{"OnlySeparators", QString("-._ -"), std::nullopt, "-._ -", "T"},
        NameRow{"SeparatorRuns", QString("jean--luc_picard"), std::nullopt, "jean--luc_picard", "JL"},
        NameRow{"ThreeWordsTakeTwo", QString("a b c"), std::nullopt, "a b c", "AB"},
        NameRow{"GraphemeInitial", QString("\u00e9mile zola"), std::nullopt, "\u00e9mile zola", "\u00c9Z"}),
    [](const auto& info) { return std::string(info.param.name); });

// In milliseconds. The value is far below 2^53, so adding 1.0 as a double is exact and the rows
// can test a single millisecond.
constexpr qint64 now = 1'700'000'000'000;

struct PhotoRow {
    const char* name;
    std::optional<QString> source;
    std::optional<QString> custom;
    std::optional<double> expiresAt;
    std::optional<QString> expected;
    friend void PrintTo(const PhotoRow& row, std::ostream* out) { *out << row.name; }
};

class PhotoChoice : public ::testing::TestWithParam<PhotoRow> {};

TEST_P(PhotoChoice, PicksTheAddressToShow) {
    const PhotoRow& row = GetParam();
    const AccountProfile profile{std::nullopt, row.source, row.custom, row.expiresAt};
    const std::optional<QUrl> provider = QUrl("https://provider.example/me.png");
    const auto chosen = profile.photoURL(provider, now);
    EXPECT_EQ(chosen ? std::optional(chosen->toString()) : std::nullopt, row.expected);
}

const QString custom = "https://cdn.example/custom.png";

// The custom photo needs a secure address and an expiry strictly later than now: now + 1 shows it,
// now itself does not. When it fails either condition nothing is shown, and the provider's photo
// does not step in. The provider's photo serves an absent or unrecognised source, and "Custom"
// with a capital counts as unrecognised.
INSTANTIATE_TEST_SUITE_P(
    Rows, PhotoChoice,
    ::testing::Values(PhotoRow{"AbsentSourceUsesProvider", std::nullopt, custom, now + 1.0,
                               "https://provider.example/me.png"},
                      PhotoRow{"NoneShowsNothing", QString("none"), custom, now + 1.0, std::nullopt},
                      PhotoRow{"UnknownSourceUsesProvider", QString("upload"), custom, now + 1.0,
                               "https://provider.example/me.png"},
                      PhotoRow{"SourceIsCaseSensitive", QString("Custom"), custom, now + 1.0,
                               "https://provider.example/me.png"},
                      PhotoRow{"CustomOneMillisecondLeft", QString("custom"), custom, now + 1.0, custom},
                      PhotoRow{"CustomExpiringNow", QString("custom"), custom, double(now), std::nullopt},
                      PhotoRow{"CustomExpired", QString("custom"), custom, now - 5.0, std::nullopt},
                      PhotoRow{"CustomWithoutExpiry", QString("custom"), custom, std::nullopt, std::nullopt},
                      PhotoRow{"CustomInsecure", QString("custom"), QString("http://cdn.example/a.png"),
                               now + 1000.0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct SecureRow {
    const char* name;
    std::optional<QString> text;
    bool accepted;
    friend void PrintTo(const SecureRow& row, std::ostream* out) { *out << row.name; }
};

class SecureAddresses : public ::testing::TestWithParam<SecureRow> {};

TEST_P(SecureAddresses, AcceptOnlyPlainHttps) {
    const SecureRow& row = GetParam();
    EXPECT_EQ(AccountProfile::secureURL(row.text).has_value(), row.accepted);
}

// White space around the address is trimmed before the check. A user name or a password rules an
// address out even with https, and so does a scheme in capitals, although QUrl itself would lower
// it.
INSTANTIATE_TEST_SUITE_P(
    Rows, SecureAddresses,
    ::testing::Values(SecureRow{"Https", QString("https://a.example/p.png"), true},
                      SecureRow{"TrimmedFirst", QString(" \n https://a.example/p.png \t"), true},
                      SecureRow{"Absent", std::nullopt, false},
                      SecureRow{"Http", QString("http://a.example/p"), false},
                      SecureRow{"UpperCaseScheme", QString("HTTPS://a.example/p"), false},
                      SecureRow{"UserName", QString("https://user@a.example/p"), false},
                      SecureRow{"Password", QString("https://:secret@a.example/p"), false},
                      SecureRow{"NoHost", QString("https:///p.png"), false},
                      SecureRow{"NotAUrl", QString("https://exa mple.com/"), false},
                      SecureRow{"Relative", QString("/p.png"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccountProfileDecoding, ReadsPresentKeysAndRefusesWrongTypes) {
    // Text that does not parse becomes an empty object here, so a typing error in a literal would
    // look like a profile with every key absent.
    const auto decode = [](const char* json) {
        return AccountProfile::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
    };
    const auto full = decode(
        R"({"name":"Ada","avatarSource":"custom","avatarUrl":"https://x/y","avatarUrlExpiresAt":12.5})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, QString("Ada"));
    EXPECT_EQ(full->avatarUrlExpiresAt, 12.5);
    // Null counts as absent and unknown keys are ignored, so the result equals a default profile.
    const auto nulls = decode(R"({"name":null,"avatarSource":null,"extra":[1]})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(*nulls, AccountProfile{});
    // One key of the wrong type refuses the whole profile rather than leaving just that field
    // empty. A boolean is not accepted as a number either.
    EXPECT_FALSE(decode(R"({"name":5})"));
    EXPECT_FALSE(decode(R"({"avatarUrlExpiresAt":"soon"})"));
    EXPECT_FALSE(decode(R"({"avatarUrlExpiresAt":true})"));
}

TEST(StoredSessionCoding, RoundTripsAndNeedsEveryKey) {
    const tolm::StoredSession session{
        "access", "refresh", 123.25,
        AuthUser{"u1", QString("a@b.c"), std::nullopt, QUrl("https://a.example/p.png")}};
    const auto decoded = tolm::StoredSession::decode(session.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->accessToken, "access");
    EXPECT_EQ(decoded->expiresAt, 123.25);
    EXPECT_EQ(decoded->user, session.user);
    // An absent name is left out of the JSON altogether, not written as null.
    EXPECT_FALSE(
        QJsonDocument::fromJson(session.encode()).object().value("user").toObject().contains("name"));
    // expiresAt counts seconds from an epoch that lies 978,307,200 seconds after the Unix one,
    // while expiresAtMilliseconds counts from the Unix epoch. So 123.25 becomes 978,307,323,250.
    EXPECT_EQ(decoded->expiresAtMilliseconds(), 978'307'200'000 + 123'250);

    // This one lacks only the refresh token. The last case has every key, but its user id is a
    // number.
    EXPECT_FALSE(tolm::StoredSession::decode(R"({"accessToken":"a","expiresAt":1,"user":{"id":"u"}})"));
    EXPECT_FALSE(tolm::StoredSession::decode("not json"));
    EXPECT_FALSE(tolm::StoredSession::decode(
        R"({"accessToken":"a","refreshToken":"r","expiresAt":1,"user":{"id":3}})"));
}

TEST(OAuthProviders, HaveRawValuesAndNames) {
    using tolm::OAuthProvider;
    EXPECT_EQ(tolm::OAuthProviders::rawValue(OAuthProvider::apple), "apple");
    EXPECT_EQ(tolm::OAuthProviders::displayName(OAuthProvider::google), "Google");
    EXPECT_EQ(tolm::OAuthProviders::fromRawValue("google"), OAuthProvider::google);
    // Raw values match by exact case, and an unknown one gives no provider instead of a default.
    EXPECT_EQ(tolm::OAuthProviders::fromRawValue("Apple"), std::nullopt);
}

} // namespace
