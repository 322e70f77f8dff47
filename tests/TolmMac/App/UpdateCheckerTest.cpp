/*
 * Checks how the bytes of an update feed become an offer, a statement that nothing newer exists,
 * or a failure. The first tests hand bytes straight to UpdateChecker::outcome. The fixture's tests
 * publish the same kind of bytes on a local DevService and fetch them through a real
 * HttpTransport, so status, size and headers count too. The last test goes one layer up, to
 * ApplicationUpdate, whose offer and notice carry over from one check to the next.
 */
#include "TolmMac/App/UpdateChecker.h"

#include "TolmMac/App/ApplicationUpdate.h"
#include "TolmMac/App/NoticeBoard.h"
#include "TolmMac/Support/AppEnvironment.h"
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <gtest/gtest.h>

namespace tolm::testing {
namespace {

using Outcome = UpdateChecker::Outcome;
using Kind = Outcome::Kind;

// Pastes its arguments in without JSON escaping, so `extra` has to bring its own leading comma:
// `,"notes":7` gives {"version":"...","url":"...","notes":7}. The three-argument arg() fills all
// places in one pass, so a percent sign inside a url is not taken for another place marker.
QByteArray feed(const QString& version, const QString& url, const QString& extra = {}) {
    return QStringLiteral(R"({"version":"%1","url":"%2"%3})").arg(version, url, extra).toUtf8();
}

TEST(UpdateChecker, DecidesOnTheFeedsRelease) {
    const QString host = QStringLiteral("tolm.example");
    const QString page = QStringLiteral("https://tolm.example/macapp/");
    struct Row {
        const char* name;
        QByteArray body;
        QString current;
        Kind expected;
    };
    // The rows with a bad address offer 9.0.0 to a running 1.0.0, so the version would be accepted
    // and only the address can make them fail. Versions compare by number: as text 1.10.0 would
    // sort before 1.9.9. An unreadable running version counts as up to date, while an unreadable
    // version in the feed is a failure. QUrl lowers the case of scheme and host, so the rows in
    // capitals need a look at the text as written.
    const QList<Row> rows{
        {"newer", feed("1.3.0", page), "1.2.0", Kind::available},
        {"numeric not textual", feed("1.10.0", page), "1.9.9", Kind::available},
        {"same", feed("2.0.0", page), "2.0.0", Kind::upToDate},
        {"older", feed("1.0.0", page), "2.0.0", Kind::upToDate},
        {"pre-release suffix dropped", feed("1.3.0-beta", page), "1.3.0", Kind::upToDate},
        {"running version unreadable", feed("1.3.0", page), "dev", Kind::upToDate},
        {"two-part version", feed("1.2", page), "1.0.0", Kind::failed},
        {"plain http", feed("9.0.0", "http://tolm.example/macapp/"), "1.0.0", Kind::failed},
        {"scheme in capitals", feed("9.0.0", "HTTPS://tolm.example/macapp/"), "1.0.0", Kind::failed},
        {"other host", feed("9.0.0", "https://elsewhere.example/macapp/"), "1.0.0", Kind::failed},
        {"subdomain", feed("9.0.0", "https://cdn.tolm.example/macapp/"), "1.0.0", Kind::failed},
        {"host in capitals", feed("9.0.0", "https://Tolm.example/macapp/"), "1.0.0", Kind::failed},
        {"host hidden behind a user", feed("9.0.0", "https://tolm.example@evil.example/"), "1.0.0",
         Kind::failed},
        {"no host", feed("9.0.0", "https:///macapp/"), "1.0.0", Kind::failed},
        {"port kept apart from the host", feed("9.0.0", "https://tolm.example:8443/x"), "1.0.0",
         Kind::available},
        {"not an address", feed("9.0.0", "https://tolm.example/a b%zz"), "1.0.0", Kind::failed},
        {"version missing", R"({"url":"https://tolm.example/"})", "1.0.0", Kind::failed},
        {"version a number", R"({"version":9,"url":"https://tolm.example/"})", "1.0.0", Kind::failed},
        {"notes of the wrong type", feed("9.0.0", page, R"(,"notes":7)"), "1.0.0", Kind::failed},
        {"not an object", "[]", "1.0.0", Kind::failed},
        {"not JSON", "<html>", "1.0.0", Kind::failed},
    };
    // EXPECT with the row's name lets the remaining rows run after one has gone wrong.
    for (const Row& row : rows) {
        EXPECT_EQ(UpdateChecker::outcome(row.body, row.current, host).kind, row.expected) << row.name;
    }
}

TEST(UpdateChecker, AnOfferedReleaseKeepsItsNotesAndIgnoresOtherKeys) {
    const QString url = QStringLiteral("https://tolm.example/macapp/");
    EXPECT_EQ(UpdateChecker::outcome(feed("1.3.0", url, R"(,"notes":"Faster.","size":12)"), "1.2.0",
                                     "tolm.example"),
              Outcome::available(AppRelease{"1.3.0", url, QStringLiteral("Faster.")}));
    // A null `notes` means the same as no notes, whereas a number there fails the whole feed in
    // the table above.
    EXPECT_EQ(UpdateChecker::outcome(feed("1.3.0", url, R"(,"notes":null)"), "1.2.0", "tolm.example"),
              Outcome::available(AppRelease{"1.3.0", url, std::nullopt}));
}

class UpdateFeed : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a service
    // that did not start.
    void SetUp() override { ASSERT_TRUE(stand.start()); }

    // Both the feed address and the one host a release may point to are derived from websiteURL,
    // so setting it to the service's origin covers both.
    AppEnvironment environment(AppEnvironment::Kind kind) const {
        AppEnvironment environment;
        environment.kind = kind;
        environment.websiteURL = stand.origin();
        return environment;
    }

    // Runs one whole check to its end. `current` is the running version, and the default kind
    // matches the development folder that most rows publish to.
    Outcome check(AppEnvironment::Kind kind = AppEnvironment::Kind::development, QString current = "1.2.0") {
        const AppEnvironment site = environment(kind);
        return runTask(
            UpdateChecker::outcome(transport, site.updateFeedURL(), current, site.websiteURL.host()));
    }

    // The page has to be on the service's own host or the checker would refuse it. The port can be
    // left out because only the host is compared.
    QByteArray release(const QString& version) const {
        return feed(version, QStringLiteral("https://%1/macappdev/").arg(stand.origin().host()));
    }

    // Declared first because the service and the transport are built from it, and members are
    // initialised in the order of their declaration.
    ManualClock clock;
    devservice::DevService stand{clock};
    HttpTransport transport{clock};
};

// The limit is exclusive: 65535 bytes are read and 65536 are refused.
TEST_F(UpdateFeed, OnlyA200AnswerUnder64KiBIsRead) {
    const QByteArray valid = release("1.3.0");
    const auto padded = [&](qsizetype size) {
        QByteArray body = valid;
        // The spaces go right after the opening brace, where JSON allows them, so the padded body
        // stays valid and its length alone decides. The wanted size must not be below that of the
        // valid body.
        body.insert(1, QByteArray(size - valid.size(), ' '));
        return body;
    };
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        Kind expected;
    };
    // The rows with another status carry the valid body, so a failure there can come only from the
    // status. Even 201 and 304 are refused.
    const QList<Row> rows{
        {"offered", 200, valid, Kind::available},
        {"65535 bytes", 200, padded(65535), Kind::available},
        {"65536 bytes", 200, padded(65536), Kind::failed},
        {"not modified", 304, valid, Kind::failed},
        {"not found", 404, valid, Kind::failed},
        {"server error", 500, valid, Kind::failed},
        {"created is not 200", 201, valid, Kind::failed},
    };
    for (const Row& row : rows) {
        stand.updateFeed().publish(devservice::UpdateFeedStandIn::development, row.body, row.status);
        EXPECT_EQ(check().kind, row.expected) << row.name;
    }
}

TEST_F(UpdateFeed, AsksTheFolderOfItsEnvironmentWithTheApplicationsUserAgent) {
    // Only the production folder has a release. A development check that strayed into it would
    // succeed, and the request counts below would no longer be one for each folder.
    stand.updateFeed().publish(devservice::UpdateFeedStandIn::production, release("1.3.0"));
    EXPECT_EQ(check(AppEnvironment::Kind::development).kind, Kind::failed) << "nothing published there";
    EXPECT_EQ(check(AppEnvironment::Kind::production, "1.2.7").kind, Kind::available);
    const auto asked = stand.receivedRequests(QStringLiteral("/macapp/latest.json"));
    ASSERT_EQ(asked.size(), 1);
    // The version in the header is the running one passed to check(), not the 1.3.0 that the feed
    // offers.
    EXPECT_EQ(asked.first().header("User-Agent"), QByteArray("tolm-mac/1.2.7"));
    EXPECT_EQ(stand.receivedRequests(QStringLiteral("/macappdev/latest.json")).size(), 1);
}

TEST_F(UpdateFeed, AConnectionDroppedWithoutAnAnswerFails) {
    stand.updateFeed().publish(devservice::UpdateFeedStandIn::development, release("1.3.0"));
    stand.inject(devservice::Failure{devservice::Failure::Kind::drop, "GET", "/macappdev/", 0, {}, -1});
    EXPECT_EQ(check().kind, Kind::failed);
    // With the drop lifted, the same published release is offered, which shows that the connection
    // and not the feed caused the failure.
    stand.clearFailures();
    EXPECT_EQ(check().kind, Kind::available);
}

TEST_F(UpdateFeed, TheUsersCheckSaysWhatCameOfItAndAFailureKeepsTheOffer) {
    const AppEnvironment site = environment(AppEnvironment::Kind::development);
    NoticeBoard notices;
    ApplicationUpdate update({transport, site.updateFeedURL(), "1.2.0", site.websiteURL.host()}, clock,
                             notices);
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        Notice::Tone tone;
        QString sentence;
        std::optional<QString> offered;
    };
    // The order of the rows matters because one ApplicationUpdate goes through them all. The
    // failed check serves 1.4.0 but must leave the earlier offer of 1.3.0 standing, and the feed
    // that equals the running 1.2.0 then withdraws it.
    const QList<Row> rows{
        {"newer", 200, release("1.3.0"), Notice::Tone::info, "Tolm 1.3.0 is available.", "1.3.0"},
        {"failed", 500, release("1.4.0"), Notice::Tone::warning,
         "Tolm could not check for updates. Try again later.", "1.3.0"},
        {"same", 200, release("1.2.0"), Notice::Tone::success, "Tolm is up to date.", std::nullopt},
    };
    for (const Row& row : rows) {
        stand.updateFeed().publish(devservice::UpdateFeedStandIn::development, row.body, row.status);
        runTask(update.checkNow());
        ASSERT_TRUE(notices.notice().has_value()) << row.name;
        EXPECT_EQ(notices.notice()->tone, row.tone) << row.name;
        EXPECT_EQ(notices.notice()->text, row.sentence) << row.name;
        EXPECT_EQ(update.offered() ? std::optional(update.offered()->version) : std::nullopt, row.offered)
            << row.name;
    }
    // The clock has barely moved since the last check, yet a fourth request must follow the three
    // made by the rows.
    clock.advance(1);
    runTask(update.checkNow());
    EXPECT_EQ(stand.receivedRequests(QStringLiteral("/macappdev/latest.json")).size(), 4)
        << "the user's check never waits for the interval";
}

} // namespace
} // namespace tolm::testing
