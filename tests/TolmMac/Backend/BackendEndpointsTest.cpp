#include "BackendFixture.h"
#include "TolmCore/DecodingError.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using tolm::AssistantProvider;
using tolm::BackendError;
using tolm::DecisionAnswer;
using tolm::MacDevice;
using tolm::MacSession;
using tolm::MacSessionState;
using tolm::MacSnapshot;
using tolm::PendingDecision;
using tolm::TerminalDecision;
using tolm::TerminalQuestion;
using tolm::testing::BackendFixture;
using tolm::testing::runTask;

const QString cannotAnswer =
    "This service cannot answer this request yet. Answer it in the assistant's terminal.";
const QString noSecureLink = "Tolm could not create a secure link. Try again.";

class BackendEndpointsTest : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        MacSnapshot& macs = account().macs;
        macs.devices.append(MacDevice{"d1", "Studio", true, true, true, false, std::nullopt, false});
        macs.devices.append(MacDevice{"d2", "Laptop", false, true, false, true, "042", false});
        macs.sessions.append(session("s1", MacSessionState::busy));
        macs.sessions.append(session("s2", MacSessionState::ready));
        macs.selected.insert(AssistantProvider::codex, {"d1", "s1"});

        TerminalDecision question;
        question.id = "q1";
        question.kind = TerminalDecision::Kind::question;
        question.title = "Which branch?";
        question.questions = QList<TerminalQuestion>{{"branch", "Branch", "Which branch?", true, false, {}}};
        questionDecision = {"d1", AssistantProvider::codex, "s1", question};

        TerminalDecision command;
        command.id = "c1";
        command.kind = TerminalDecision::Kind::command;
        command.title = "Run tests?";
        command.command = "make test";
        command.choices = QList<TerminalDecision::Choice>{{"allow", "Allow"}, {"deny", "Deny"}};
        commandDecision = {"d1", AssistantProvider::codex, "s1", command};

        macs.decisions = {questionDecision, commandDecision};
    }

    static MacSession session(const QString& id, MacSessionState state) {
        return MacSession{id, "d1", AssistantProvider::codex, "Work", "/tmp", state, true, std::nullopt};
    }

    QJsonObject lastBody(const QString& path) const {
        return QJsonDocument::fromJson(service.receivedRequests(path).value(0).body).object();
    }

    PendingDecision questionDecision;
    PendingDecision commandDecision;
};

TEST_F(BackendEndpointsTest, AQuestionIsAnsweredWithAnswersAlone) {
    const DecisionAnswer answer{QMap<QString, QStringList>{{"branch", {"main"}}}, std::nullopt};

    const MacSnapshot snapshot = runTask(client->answer(questionDecision, answer));

    const QJsonObject expected{{"deviceId", "d1"},
                               {"provider", "codex"},
                               {"sessionId", "s1"},
                               {"decisionId", "q1"},
                               {"answers", QJsonObject{{"branch", QJsonArray{"main"}}}}};
    EXPECT_EQ(lastBody("/v1/mac/decisions/respond"), expected);
    ASSERT_EQ(snapshot.decisions.size(), 1);
    EXPECT_EQ(snapshot.decisions.first().decision.id, "c1");
}

TEST_F(BackendEndpointsTest, ACommandIsAnsweredWithTheChoiceAlone) {
    const MacSnapshot snapshot = runTask(client->answer(commandDecision, {std::nullopt, "deny"}));

    const QJsonObject expected{{"deviceId", "d1"},
                               {"provider", "codex"},
                               {"sessionId", "s1"},
                               {"decisionId", "c1"},
                               {"choice", "deny"}};
    EXPECT_EQ(lastBody("/v1/mac/decisions/respond"), expected);
    EXPECT_EQ(service.macs().answers().size(), 1);
    ASSERT_EQ(snapshot.decisions.size(), 1);
    EXPECT_EQ(snapshot.decisions.first().decision.id, "q1");
}

TEST_F(BackendEndpointsTest, OnlyA404BecomesTheAnswerSentence) {
    for (const QByteArray& body :
         {QByteArray(R"({"error":{"code":"not_found","message":"Nope"}})"), QByteArray()}) {
        service.failNext("/v1/mac/decisions/respond", 404, body);
        EXPECT_EQ(sentence(client->answer(commandDecision, {std::nullopt, "allow"})), cannotAnswer);
    }

    service.failNext("/v1/mac/decisions/respond", 409, R"({"error":{"code":"terminal_offline"}})");
    const auto offline = failure<BackendError>(client->answer(commandDecision, {std::nullopt, "allow"}));
    ASSERT_TRUE(offline);
    EXPECT_EQ(*offline, BackendError(409, "terminal_offline", "This Mac is offline right now."));
    EXPECT_EQ(account().macs.decisions.size(), 2);
}

TEST_F(BackendEndpointsTest, SelectingSendsTheSessionAndKeepsTheServiceCode) {
    const auto busy = failure<BackendError>(client->select(session("s2", MacSessionState::ready)));
    ASSERT_TRUE(busy);
    EXPECT_EQ(*busy, BackendError(409, "terminal_busy", "Stop the current task before switching sessions."));
    EXPECT_EQ(lastBody("/v1/mac/select"),
              QJsonObject({{"deviceId", "d1"}, {"provider", "codex"}, {"sessionId", "s2"}}));

    account().macs.sessions[0].state = MacSessionState::ready;
    const MacSnapshot snapshot = runTask(client->select(session("s2", MacSessionState::ready)));
    EXPECT_TRUE(snapshot.isSelected(session("s2", MacSessionState::ready)));
}

TEST_F(BackendEndpointsTest, ApprovalAndConnectionSendTheirFlags) {
    MacSnapshot snapshot = runTask(client->approve("d2", true));
    EXPECT_EQ(lastBody("/v1/mac/devices/d2/approval"), QJsonObject({{"allow", true}}));
    ASSERT_TRUE(snapshot.device("d2"));
    EXPECT_FALSE(snapshot.device("d2")->pendingApproval);

    const auto missing = failure<BackendError>(client->approve("d2", true));
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, BackendError(409, "approval_missing", "This Mac is no longer waiting for approval."));

    snapshot = runTask(client->setConnection("d1", false));
    EXPECT_EQ(lastBody("/v1/mac/devices/d1/connection"), QJsonObject({{"enabled", false}}));
    EXPECT_FALSE(snapshot.device("d1")->connectionEnabled);
}

TEST_F(BackendEndpointsTest, AStandInCodeIsSixDigits) {
    const QString code = runTask(client->createPairingCode());
    EXPECT_EQ(service.macs().pairingCodes(), QStringList{code});
    EXPECT_EQ(lastBody("/v1/mac/pair/code"), QJsonObject());
    EXPECT_EQ(service.receivedRequests("/v1/mac/pair/code").value(0).body, "{}");
}

TEST_F(BackendEndpointsTest, TheProfileIsReadFromData) {
    EXPECT_EQ(runTask(client->profile()), std::nullopt) << "null data";

    account().profile = QJsonObject{{"name", "Ada L."}, {"avatarSource", "none"}};
    const auto profile = runTask(client->profile());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, "Ada L.");
    EXPECT_EQ(profile->avatarSource, "none");

    for (const QByteArray& body : {QByteArray(R"({"other":1})"), QByteArray(R"({"data":null})")}) {
        service.failNext("/v1/profile", 200, body);
        EXPECT_EQ(runTask(client->profile()), std::nullopt) << body.toStdString();
    }
    for (const QByteArray& body : {QByteArray(R"({"data":{"name":7}})"), QByteArray(R"({"data":"Ada"})"),
                                   QByteArray("not json"), QByteArray("[]")}) {
        service.failNext("/v1/profile", 200, body);
        EXPECT_TRUE(failure<tolm::DecodingError>(client->profile())) << body.toStdString();
    }
}

struct PairingRow {
    const char* name;
    QByteArray reply;
    // Empty when the reply is refused.
    QString code;
    friend void PrintTo(const PairingRow& row, std::ostream* out) { *out << row.name; }
};

class PairingCodeReply : public BackendFixture, public ::testing::WithParamInterface<PairingRow> {};

TEST_P(PairingCodeReply, GivesTheCodeOrTheSentence) {
    service.failNext("/v1/mac/pair/code", 200, GetParam().reply);
    if (GetParam().code.isEmpty()) {
        const auto error = failure<tolm::UserFacingError>(client->createPairingCode());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), noSecureLink);
    } else {
        EXPECT_EQ(runTask(client->createPairingCode()), GetParam().code);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PairingCodeReply,
    ::testing::Values(PairingRow{"InData", R"({"data":{"code":"123456"}})", "123456"},
                      PairingRow{"AtTopLevel", R"({"code":"012345"})", "012345"},
                      PairingRow{"DataNotAnObject", R"({"data":"x","code":"654321"})", "654321"},
                      PairingRow{"DataWins", R"({"data":{"code":"111111"},"code":"222222"})", "111111"},
                      PairingRow{"DataWithoutCode", R"({"data":{},"code":"222222"})", ""},
                      PairingRow{"FiveDigits", R"({"data":{"code":"12345"}})", ""},
                      PairingRow{"SevenDigits", R"({"data":{"code":"1234567"}})", ""},
                      PairingRow{"ALetter", R"({"data":{"code":"12345a"}})", ""},
                      PairingRow{"ANumber", R"({"data":{"code":123456}})", ""},
                      PairingRow{"ArabicIndicDigits", "{\"code\":\"\u0661\u0662\u0663\u0664\u0665\u0666\"}",
                                 ""},
                      PairingRow{"WithSpaces", R"({"code":" 12345"})", ""},
                      PairingRow{"NotJson", "code=123456", ""}, PairingRow{"AnArray", R"(["123456"])", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendEndpointsTest, AFailedPairingRequestKeepsItsOwnError) {
    service.failNext("/v1/mac/pair/code", 429);
    const auto error = failure<BackendError>(client->createPairingCode());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 429);
}

} // namespace
