/*
 * Checks how build settings become the addresses and keys the app runs with. BuildSettings first
 * accepts or refuses the fixed origins, then AppEnvironment combines them with optional settings
 * such as the environment name and address overrides. A table lays a few settings over a complete
 * base and compares the whole result, so a refused override shows up as the unchanged default.
 * Smaller tests cover the update address, the loopback rule, reading the settings file and the
 * error type shown to users.
 */
#include "TolmMac/Support/AppEnvironment.h"

#include "TolmMac/Support/Bundle.h"
#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using tolm::AppEnvironment;
using tolm::BuildSettings;
using Kind = AppEnvironment::Kind;

// A complete set that BuildSettings accepts, used as the base for the tests that follow. It holds
// a development key but no TolmSupabaseKey, so a production row that does not add one expects an
// empty key.
QVariantMap buildOrigins() {
    return {
        {"TolmProductionAPIOrigin", "https://api.example.com"},
        {"TolmProductionSupabaseOrigin", "https://auth.example.com"},
        {"TolmDevelopmentAPIOrigin", "https://api.dev.example.com"},
        {"TolmDevelopmentSupabaseOrigin", "https://auth.dev.example.com"},
        {"TolmWebsiteOrigin", "https://www.example.com"},
        {"TolmDevelopmentSupabaseKey", "development-key"},
    };
}

AppEnvironment environmentFor(const QVariantMap& settings) {
    QVariantMap information = buildOrigins();
    // A setting with the same name as a base value replaces it; the others are added.
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        information.insert(it.key(), it.value());
    }
    // Dereferenced without a check, so settings passed in must not remove or spoil an origin.
    // Refused origins are tested on BuildSettings directly.
    return AppEnvironment::current(information, *BuildSettings::read(information));
}

// One row holds the settings to add and the complete expected result, so a setting that changes a
// value it should leave alone is noticed as well.
struct EnvironmentCase {
    const char* name;
    QVariantMap settings;
    // Only the exact text "production" selects production. A missing name or "Production" with a
    // capital gives development, so a mistyped name ends up on the development service.
    Kind kind;
    // The expected origin without a closing slash. In development an override replaces it if it is
    // https, or plain http on this machine. One with a path, query, fragment, user name or
    // upper-case scheme is refused, even when the query is just a lone question mark, and the
    // development origin stays.
    QString api;
    // Follows the kind alone. Overriding the API address does not move it, so a copy pointed at a
    // local API still signs in at the development origin.
    QString supabase;
    // Comes from TolmDevelopmentSupabaseKey in development and from TolmSupabaseKey in production.
    // Spaces and tabs around the production key are removed but a line break is kept, so "  key\t"
    // gives "key" while " key\n" gives "key\n". A number in place of text gives an empty key.
    QString key;
    // Empty when there is no override or it was dropped. Development accepts the production API
    // origin, the development API origin or plain http on this machine, and removes a closing
    // slash. An https loopback address matches none of these and is dropped, as is an unknown
    // host.
    std::optional<QString> connector;
    QString socket;
    // Shows the row's name in failure messages instead of its raw bytes.
    friend void PrintTo(const EnvironmentCase& row, std::ostream* out) { *out << row.name; }
};

class EnvironmentTable : public ::testing::TestWithParam<EnvironmentCase> {};

// Uses non-fatal checks throughout, so one run reports every value a row gets wrong.
TEST_P(EnvironmentTable, BuildsFromSettings) {
    const auto& row = GetParam();
    const AppEnvironment environment = environmentFor(row.settings);
    EXPECT_EQ(environment.kind, row.kind);
    EXPECT_EQ(environment.apiBaseURL.toString(), row.api);
    EXPECT_EQ(environment.supabaseURL.toString(), row.supabase);
    EXPECT_EQ(environment.supabaseKey, row.key);
    EXPECT_EQ(environment.connectorBackendOverride, row.connector);
    EXPECT_EQ(environment.socketURL().toString(), row.socket);
    // The website address and the sign-in callback are the same for all rows: neither the kind nor
    // an override may change them.
    EXPECT_EQ(environment.websiteURL.toString(), "https://www.example.com");
    EXPECT_EQ(environment.oauthCallbackScheme, "tolm");
    EXPECT_EQ(environment.oauthRedirect, "tolm://auth-callback");
}

// These repeat the origins in buildOrigins as expected values. Change both together, or the table
// fails although the code under test is right.
const QString devAPI = "https://api.dev.example.com";
const QString devAuth = "https://auth.dev.example.com";
const QString devSocket = "wss://api.dev.example.com/v1/codex-demo/socket";
const QString prodAPI = "https://api.example.com";
const QString prodAuth = "https://auth.example.com";
const QString prodSocket = "wss://api.example.com/v1/codex-demo/socket";

// Rows whose override is refused expect exactly what noKindIsDevelopment expects, because a bad
// override is ignored and not reported. The 8443 row has spaces around its address and shows that
// they are removed while the port stays. In productionIgnoresOverrides both overrides would be
// accepted in development, so the kind alone must be what stops them. The function at the end
// turns the row name into the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvironmentTable,
    ::testing::Values(EnvironmentCase{"noKindIsDevelopment",
                                      {},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"capitalisedProductionIsDevelopment",
                                      {{"TolmEnvironment", "Production"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"explicitDevelopment",
                                      {{"TolmEnvironment", "development"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"production",
                                      {{"TolmEnvironment", "production"}, {"TolmSupabaseKey", "  key\t"}},
                                      Kind::production,
                                      prodAPI,
                                      prodAuth,
                                      "key",
                                      std::nullopt,
                                      prodSocket},
                      EnvironmentCase{"productionKeepsTrailingLineBreak",
                                      {{"TolmEnvironment", "production"}, {"TolmSupabaseKey", " key\n"}},
                                      Kind::production,
                                      prodAPI,
                                      prodAuth,
                                      "key\n",
                                      std::nullopt,
                                      prodSocket},
                      EnvironmentCase{"productionNumericKeyIsEmpty",
                                      {{"TolmEnvironment", "production"}, {"TolmSupabaseKey", 42}},
                                      Kind::production,
                                      prodAPI,
                                      prodAuth,
                                      "",
                                      std::nullopt,
                                      prodSocket},
                      EnvironmentCase{"productionIgnoresOverrides",
                                      {{"TolmEnvironment", "production"},
                                       {"TolmAPIURL", "http://localhost:8080"},
                                       {"TolmConnectorBackend", "http://127.0.0.1:8080"}},
                                      Kind::production,
                                      prodAPI,
                                      prodAuth,
                                      "",
                                      std::nullopt,
                                      prodSocket},
                      EnvironmentCase{"httpsOverrideLosesSlash",
                                      {{"TolmAPIURL", "https://staging.example.org/"}},
                                      Kind::development,
                                      "https://staging.example.org",
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      "wss://staging.example.org/v1/codex-demo/socket"},
                      EnvironmentCase{"httpsOverrideKeepsPort",
                                      {{"TolmAPIURL", " https://staging.example.org:8443 "}},
                                      Kind::development,
                                      "https://staging.example.org:8443",
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      "wss://staging.example.org:8443/v1/codex-demo/socket"},
                      EnvironmentCase{"overrideWithPathRefused",
                                      {{"TolmAPIURL", "https://staging.example.org/v1"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"overrideWithQueryRefused",
                                      {{"TolmAPIURL", "https://staging.example.org?"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"overrideWithFragmentRefused",
                                      {{"TolmAPIURL", "https://staging.example.org#top"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"overrideWithUserRefused",
                                      {{"TolmAPIURL", "https://me@staging.example.org"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"overrideWithUpperSchemeRefused",
                                      {{"TolmAPIURL", "HTTPS://staging.example.org"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"loopbackHttpOverride",
                                      {{"TolmAPIURL", "http://localhost:8787"}},
                                      Kind::development,
                                      "http://localhost:8787",
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      "ws://localhost:8787/v1/codex-demo/socket"},
                      EnvironmentCase{"ipv6LoopbackHttpOverride",
                                      {{"TolmAPIURL", "http://[::1]:9000"}},
                                      Kind::development,
                                      "http://[::1]:9000",
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      "ws://[::1]:9000/v1/codex-demo/socket"},
                      EnvironmentCase{"remoteHttpOverrideRefused",
                                      {{"TolmAPIURL", "http://api.example.org"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"nonTextOverrideIgnored",
                                      {{"TolmAPIURL", 7}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"connectorProduction",
                                      {{"TolmConnectorBackend", "https://api.example.com/"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      QString(prodAPI),
                                      devSocket},
                      EnvironmentCase{"connectorDevelopment",
                                      {{"TolmConnectorBackend", "https://api.dev.example.com"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      QString(devAPI),
                                      devSocket},
                      EnvironmentCase{"connectorLoopback",
                                      {{"TolmConnectorBackend", "http://127.0.0.1:8080"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      QString("http://127.0.0.1:8080"),
                                      devSocket},
                      EnvironmentCase{"connectorHttpsLoopbackDropped",
                                      {{"TolmConnectorBackend", "https://127.0.0.1:8080"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket},
                      EnvironmentCase{"connectorOtherDropped",
                                      {{"TolmConnectorBackend", "https://evil.example.net"}},
                                      Kind::development,
                                      devAPI,
                                      devAuth,
                                      "development-key",
                                      std::nullopt,
                                      devSocket}),
    [](const auto& info) { return std::string(info.param.name); });

// Both kinds use the website origin and differ only in the folder, macapp or macappdev, which
// keeps a development copy from being offered production builds.
TEST(AppEnvironment, UpdateFeedFollowsTheKind) {
    EXPECT_EQ(environmentFor({{"TolmEnvironment", "production"}}).updateFeedURL().toString(),
              "https://www.example.com/macapp/latest.json");
    // No settings at all means development, as in the table.
    EXPECT_EQ(environmentFor({}).updateFeedURL().toString(), "https://www.example.com/macappdev/latest.json");
}

// Both the scheme and the host count, and the port does not. The same kind of address is what lets
// a plain http override through in the table.
TEST(AppEnvironment, LoopbackIsPlainHttpOnThisMachine) {
    EXPECT_TRUE(AppEnvironment::isLoopback(QUrl("http://127.0.0.1:1")));
    EXPECT_TRUE(AppEnvironment::isLoopback(QUrl("http://localhost")));
    // Refused for its scheme, although the host is this machine.
    EXPECT_FALSE(AppEnvironment::isLoopback(QUrl("https://localhost")));
    // The host is compared with fixed names and not with the whole 127 range, so a neighbouring
    // loopback address does not count.
    EXPECT_FALSE(AppEnvironment::isLoopback(QUrl("http://127.0.0.2")));
}

TEST(BuildSettings, RefusesMissingOrNonOriginValues) {
    // Shows that the base is accepted, so each refusal below can only come from the one change
    // made to it.
    EXPECT_TRUE(BuildSettings::read(buildOrigins()).has_value());
    // Tries one production, one website and one development origin, so neither the unused kind's
    // origins nor the website may be left out.
    for (const QString key :
         {"TolmProductionAPIOrigin", "TolmWebsiteOrigin", "TolmDevelopmentSupabaseOrigin"}) {
        // Each of the three cases starts from a fresh copy, so faults do not add up and a failure
        // points to one cause. The key's name is printed because the loop shares its checks.
        QVariantMap missing = buildOrigins();
        missing.remove(key);
        EXPECT_FALSE(BuildSettings::read(missing).has_value()) << key.toStdString();
        QVariantMap withPath = buildOrigins();
        // An origin is a scheme, a host and perhaps a port, so a path makes the value unfit even
        // though the address is valid.
        withPath.insert(key, "https://example.com/path");
        EXPECT_FALSE(BuildSettings::read(withPath).has_value()) << key.toStdString();
        QVariantMap plainHttp = buildOrigins();
        // Plain http to a remote host is refused for built-in origins, just as it is for an API
        // override.
        plainHttp.insert(key, "http://example.com");
        EXPECT_FALSE(BuildSettings::read(plainHttp).has_value()) << key.toStdString();
    }
}

// Every refusal comes back as an empty map and not as an exception, so a caller cannot tell a
// missing file from an unusable one.
TEST(Bundle, ReadsTheSettingsFileAndRefusesOthers) {
    tolm::testing::TemporaryFolder folder;
    // Values come back as Qt variants under their JSON names, in the same form as the maps passed
    // to BuildSettings and AppEnvironment in the tests above.
    EXPECT_EQ(
        tolm::Bundle::readSettingsFile(folder.write("good.json", R"({"TolmEnvironment":"production"})")),
        (QVariantMap{{"TolmEnvironment", "production"}}));
    // Valid JSON, but a list at the top has no names to look settings up by.
    EXPECT_TRUE(tolm::Bundle::readSettingsFile(folder.write("list.json", "[1]")).isEmpty());
    // filePath only builds the path, while write also creates the file, so nothing exists here.
    EXPECT_TRUE(tolm::Bundle::readSettingsFile(folder.filePath("missing.json")).isEmpty());
    EXPECT_TRUE(tolm::Bundle::readSettingsFile(folder.write("huge.json", QByteArray(70000, ' '))).isEmpty());
    // Checks only that there is some version text, so the test need not change with each release.
    EXPECT_FALSE(tolm::Bundle::shortVersion().isEmpty());
}

// Two errors are equal when their sentences are, which lets tests compare a whole error with an
// expected one.
TEST(UserFacingError, IsItsSentence) {
    const tolm::UserFacingError first("Could not reach Tolm. Check your connection.");
    EXPECT_EQ(first, tolm::UserFacingError("Could not reach Tolm. Check your connection."));
    // Compares the characters and not the pointers. The text must match the sentence exactly, with
    // nothing added before or after it, since what() may be read by code that knows only the
    // standard exception type.
    EXPECT_STREQ(first.what(), "Could not reach Tolm. Check your connection.");
}

} // namespace
