/*
 * Tests the Mac endpoints of a DevService: sessions, device approval and removal, decisions and
 * pairing codes. SetUp seeds a user and opens a session, whose token call() sends unless told
 * otherwise. A test writes the starting state straight into service.macs().account(userId), acts
 * through HTTP, and reads the result back with the same decoders from TolmCore that a client would
 * use. State belongs to the user behind the token, so the account written and the token sent must
 * be of the same user.
 */
#include "TolmCore/BackendErrorBody.h"
#include "TolmCore/MacSnapshotDecoder.h"
#include "TolmMac/Support/HttpTransport.h"
#include "devservice/DevService.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using tolm::AssistantProvider;
using tolm::HttpRequest;
using tolm::HttpResponse;
using tolm::MacDevice;
using tolm::MacSession;
using tolm::MacSessionState;
using tolm::MacSnapshot;
using tolm::PendingDecision;
using tolm::TerminalDecision;
using tolm::devservice::DevService;
using tolm::devservice::MacStandIn;
using tolm::testing::ManualClock;
using tolm::testing::runTask;

class MacStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        userId = service.auth().seedUser({{}, "ada@example.com", {}, {}, {}, {}, {}});
        token = service.auth().issueSession(userId).accessToken;
    }

    // The bearer has three cases: left out, the fixture's token is used; an empty string sends no
    // Authorization header at all; other text is sent as it is.
    HttpResponse call(const QByteArray& method, const QString& path, const QJsonObject& body = {},
                      std::optional<QString> bearer = std::nullopt) {
        HttpRequest request;
        request.method = method;
        request.url = QUrl(service.origin().toString() + path);
        request.redirects = HttpRequest::Redirects::none;
        const QString used = bearer.value_or(token);
        if (!used.isEmpty()) {
            request.setHeader("Authorization", "Bearer " + used.toUtf8());
        }
        if (method == "POST") {
            request.setHeader("Content-Type", "application/json");
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        return runTask(transport.send(request));
    }

    // Does not look at the status, so a refused request shows up only in the decoded value.
    MacSnapshot snapshot() { return tolm::MacSnapshotDecoder::decode(call("GET", "/v1/mac/sessions").body); }

    // A body that cannot be decoded and one without a code both give nullopt, so comparing with an
    // expected code fails in either case.
    static std::optional<QString> errorCode(const HttpResponse& response) {
        const auto body = tolm::BackendErrorBody::decode(response.body);
        return body ? body->code : std::nullopt;
    }

    // Every kind of record and every optional field, so that the round trip covers the whole form.
    static MacSnapshot richSnapshot() {
        MacSnapshot macs = MacStandIn::demoAccount().macs;
        // Text with leading zeros, which would come back as 7 if it were treated as a number on
        // the way.
        macs.devices.append(MacDevice{"d2", "Laptop", false, false, false, true, "007", true});
        // The markup must return unchanged, neither escaped nor stripped.
        macs.sessions.append(MacSession{"s9", "d2", AssistantProvider::quib, "<b>x</b>", "/",
                                        MacSessionState::setup, false, "m"});
        macs.selected.insert(AssistantProvider::quib, {"d2", "s9"});
        TerminalDecision question;
        question.id = "q1";
        question.kind = TerminalDecision::Kind::question;
        question.title = "Pick";
        question.message = "Why";
        // The two questions differ on purpose: the first has a list of options, the second none.
        // The answer test relies on this, as "a" has to match an option while "b" takes free text.
        question.questions = QList<tolm::TerminalQuestion>{
            {"a", "A", "First?", false, true, QList<tolm::TerminalQuestion::Option>{{"Yes", "do it"}}},
            {"b", "B", "Second?", true, false, std::nullopt}};
        macs.decisions.append(PendingDecision{"d2", AssistantProvider::quib, "s9", question});
        TerminalDecision file;
        file.id = "f1";
        file.kind = TerminalDecision::Kind::file;
        file.title = "Write it?";
        file.cwd = "/tmp";
        // An empty list, not an unset one; the question above leaves its choices alone, so both
        // forms go through the round trip.
        file.choices = QList<TerminalDecision::Choice>{};
        macs.decisions.append(PendingDecision{"d2", AssistantProvider::quib, "s9", file});
        return macs;
    }

    ManualClock clock;
    DevService service{clock};
    tolm::HttpTransport transport{clock};
    QString userId;
    QString token;
};

TEST_F(MacStandInTest, TheSnapshotReadsBackAsSeeded) {
    // account() gives access to the stored account itself, so the assignment changes what the
    // service serves.
    service.macs().account(userId).macs = richSnapshot();
    EXPECT_EQ(snapshot(), richSnapshot());
}

TEST_F(MacStandInTest, OnlyALiveTokenOfAnAccountIsServed) {
    // Shows that the token works at first, so the refusals below come from what is changed
    // afterwards.
    EXPECT_EQ(call("GET", "/v1/mac/sessions").status, 200);
    for (const QString& refused : {QString("made-up"), QString()}) {
        const HttpResponse response = call("GET", "/v1/profile", {}, refused);
        EXPECT_EQ(response.status, 401);
        EXPECT_EQ(errorCode(response), "unauthorized");
    }
    // The full 3600 seconds of the token issued in SetUp.
    clock.advance(3600 * 1000);
    EXPECT_EQ(call("POST", "/v1/mac/pair/code").status, 401) << "an expired token";
    // A new token is valid by the clock, so its refusal can only come from expireAccessTokens().
    const QString fresh = service.auth().issueSession(userId).accessToken;
    service.auth().expireAccessTokens();
    EXPECT_EQ(call("GET", "/v1/mac/sessions", {}, fresh).status, 401) << "a revoked token";
}

TEST_F(MacStandInTest, EachUserHasTheirOwnAccountStartingFromTheDefault) {
    // The first user was seeded in SetUp, before this default was set, and still has demo-mac to
    // delete below.
    service.macs().setDefaultAccount(MacStandIn::demoAccount());
    const QString other = service.auth().seedUser({{}, "grace@example.com", {}, {}, {}, {}, {}});
    const QString otherToken = service.auth().issueSession(other).accessToken;

    ASSERT_EQ(call("DELETE", "/v1/mac/devices/demo-mac").status, 200);
    EXPECT_TRUE(snapshot().devices.isEmpty());
    // snapshot() would ask with the first user's token, so the second user's view is fetched by
    // hand.
    const MacSnapshot theirs =
        tolm::MacSnapshotDecoder::decode(call("GET", "/v1/mac/sessions", {}, otherToken).body);
    EXPECT_EQ(theirs, MacStandIn::demoAccount().macs);
}

TEST_F(MacStandInTest, RefusingALinkForgetsTheMacWithEverythingOnIt) {
    MacSnapshot macs = richSnapshot();
    service.macs().account(userId).macs = macs;

    const HttpResponse refused = call("POST", "/v1/mac/devices/d2/approval", {{"allow", false}});

    ASSERT_EQ(refused.status, 200);
    // Refusing d2 takes its session, its selection and its two decisions along, which leaves
    // precisely the demo account that richSnapshot() started from.
    EXPECT_EQ(tolm::MacSnapshotDecoder::decode(refused.body), MacStandIn::demoAccount().macs);
    EXPECT_EQ(call("POST", "/v1/mac/devices/d2/approval", {{"allow", true}}).status, 404);
    // This Mac exists but has no link waiting for approval, so the error differs from the 404 for
    // a Mac that is gone.
    EXPECT_EQ(errorCode(call("POST", "/v1/mac/devices/demo-mac/approval", {{"allow", true}})),
              "approval_missing");
    // The text "yes" is not a JSON boolean and is rejected as a bad request, not read as consent.
    EXPECT_EQ(call("POST", "/v1/mac/devices/demo-mac/approval", {{"allow", "yes"}}).status, 400);
    EXPECT_EQ(call("DELETE", "/v1/mac/devices/d2").status, 404);
}

TEST_F(MacStandInTest, AnAnswerMustFitItsDecision) {
    service.macs().account(userId).macs = richSnapshot();
    const QJsonObject place{
        {"deviceId", "d2"}, {"provider", "quib"}, {"sessionId", "s9"}, {"decisionId", "q1"}};
    // Copies the common fields for each call and lays the extra ones over them, so one case cannot
    // leak into the next.
    const auto with = [&place](const QJsonObject& extra) {
        QJsonObject body = place;
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            body.insert(it.key(), it.value());
        }
        return body;
    };
    const QJsonObject answers{{"a", QJsonArray{"Yes"}}, {"b", QJsonArray{"anything"}}};
    // Four misfits: a choice given to a question, answers together with a choice, "yes" where the
    // option is "Yes", and no answer at all.
    for (const QJsonObject& wrong :
         {with({{"choice", "Yes"}}), with({{"answers", answers}, {"choice", "x"}}),
          with({{"answers", QJsonObject{{"a", QJsonArray{"yes"}}, {"b", QJsonArray{"x"}}}}}), place}) {
        EXPECT_EQ(errorCode(call("POST", "/v1/mac/decisions/respond", wrong)), "invalid_answer")
            << QJsonDocument(wrong).toJson().toStdString();
    }
    // Wrong answers leave the decision pending: one from the demo account plus the two added.
    EXPECT_EQ(snapshot().decisions.size(), 3);

    EXPECT_EQ(call("POST", "/v1/mac/decisions/respond", with({{"answers", answers}})).status, 200);
    EXPECT_EQ(snapshot().decisions.size(), 2);
    EXPECT_EQ(errorCode(call("POST", "/v1/mac/decisions/respond", with({{"answers", answers}}))),
              "decision_not_pending");
    // Of the six posts only the accepted one is recorded; neither the four misfits nor the repeat
    // appears.
    EXPECT_EQ(service.macs().answers(), QList<QJsonObject>{with({{"answers", answers}})});
}

TEST_F(MacStandInTest, PairingCodesAreSixDigits) {
    const HttpResponse response = call("POST", "/v1/mac/pair/code");
    ASSERT_EQ(response.status, 200);
    // A missing field gives an empty string, so a changed reply form fails the length check. Kept
    // as text, a leading zero still counts as a digit.
    const QString code = QJsonDocument::fromJson(response.body)["data"]["code"].toString();
    EXPECT_EQ(code.size(), 6);
    EXPECT_EQ(service.macs().pairingCodes(), QStringList{code});
}

} // namespace
