/*
 * Checks the code that turns setup output into typed values. One table feeds single JSON lines to
 * Output::parse and compares whole events; another feeds multi-line text to
 * Output::approvalNumber, which gives three digits or nothing. Two plain tests look at a full
 * result and at null members. The last two tie the stage names used in those lines to their enum
 * values, titles and checklist rows. The tests share no mutable state, so they can run in any
 * order.
 */
#include "TolmCore/ConnectorSetupOutput.h"

#include <QSet>

#include <gtest/gtest.h>

using tolm::ConnectorSetupEvent;
using tolm::ConnectorSetupResult;
using tolm::ConnectorSetupStage;
namespace Output = tolm::ConnectorSetupOutput;
namespace Stages = tolm::ConnectorSetupStages;

namespace tolm {
// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the event's own
// namespace. Without it a failed comparison would not show the event's description.
void PrintTo(const ConnectorSetupEvent& event, std::ostream* out) {
    *out << event.description().toStdString();
}
} // namespace tolm

namespace {

// Sets ok and leaves the other members at their defaults, so comparing against it also shows that
// parsing filled in nothing else.
ConnectorSetupResult okResult() {
    ConnectorSetupResult result;
    result.ok = true;
    return result;
}

ConnectorSetupEvent progress(ConnectorSetupStage stage) {
    return ConnectorSetupEvent::progress(stage);
}

// One row: a line of output and the whole event it must give. The name also becomes the test's
// suffix, so it must be unique within the table and hold only letters, digits and underscores.
struct ParseCase {
    const char* name;
    QString line;
    ConnectorSetupEvent expected;
    // Prints only the name, because two of the rows hold lines of about half a megabyte.
    friend void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.name; }
};

class SetupLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SetupLineParse, GivesTheEvent) {
    const auto& row = GetParam();
    // Cuts the line to 200 characters in the failure message for the same reason; the comparison
    // itself uses the full line.
    EXPECT_EQ(Output::parse(row.line), row.expected) << row.line.left(200).toStdString();
}

// Builds a valid progress line of exactly the requested size. Every character is ASCII, so the
// QString length equals the UTF-8 byte count; a non-ASCII filler would break that.
QString paddedLine(qsizetype bytes) {
    const QString head = QStringLiteral(R"({"type":"progress","stage":"install","pad":")");
    const QString tail = QStringLiteral(R"("})");
    // The head has 44 characters and the tail 2, so a request for 524288 bytes gets 524242 filler
    // characters. The request must be at least 46, or the filler count goes negative.
    return head + QString(bytes - head.size() - tail.size(), u'x') + tail;
}

// A phase of download wins even over a valid type, while other phases leave the decision to type.
// A bad approval code does not drop its event: 7 becomes "007", but 1000, -1 and "12" leave the
// code empty. Results are stricter: a known member of the wrong type, such as a provider's ready
// given as 1, makes the whole line ignored. The size limit is inclusive, so 524288 bytes still
// parse and 524289 do not. The lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, SetupLineParse,
    ::testing::Values(
        ParseCase{"phaseDownloadAlone", R"({"phase":"download"})", progress(ConnectorSetupStage::download)},
        ParseCase{"phaseDecidesBeforeType", R"({"phase":"download","type":"result","ok":true})",
                  progress(ConnectorSetupStage::download)},
        ParseCase{"otherPhaseWithoutType", R"({"phase":"install"})", ConnectorSetupEvent::ignored()},
        ParseCase{"otherPhaseFallsThroughToType", R"({"phase":"x","type":"progress","stage":"pair"})",
                  progress(ConnectorSetupStage::pair)},
        ParseCase{"progressStage", R"({"type":"progress","stage":"verify_package"})",
                  progress(ConnectorSetupStage::verifyPackage)},
        ParseCase{"progressStageInCamelCase", R"({"type":"progress","stage":"verifyPackage"})",
                  ConnectorSetupEvent::ignored()},
        ParseCase{"progressStageInCapitals", R"({"type":"progress","stage":"VERIFY_PACKAGE"})",
                  ConnectorSetupEvent::ignored()},
        ParseCase{"progressWithoutStage", R"({"type":"progress"})", ConnectorSetupEvent::ignored()},
        ParseCase{"progressStageNotText", R"({"type":"progress","stage":3})", ConnectorSetupEvent::ignored()},
        ParseCase{"typeNotText", R"({"type":1,"stage":"pair"})", ConnectorSetupEvent::ignored()},
        ParseCase{"typeInCapitals", R"({"type":"PROGRESS","stage":"pair"})", ConnectorSetupEvent::ignored()},
        ParseCase{"approvalNumberPadded",
                  R"({"type":"approval_required","approvalCode":7,"ownerEmail":"a@b.c"})",
                  ConnectorSetupEvent::approvalRequired("007", "a@b.c")},
        ParseCase{"approvalText", R"({"type":"approval_required","approvalCode":"042"})",
                  ConnectorSetupEvent::approvalRequired("042", "")},
        ParseCase{"approvalThousand", R"({"type":"approval_required","approvalCode":1000})",
                  ConnectorSetupEvent::approvalRequired("", "")},
        ParseCase{"approvalNegative", R"({"type":"approval_required","approvalCode":-1})",
                  ConnectorSetupEvent::approvalRequired("", "")},
        ParseCase{"approvalTwoDigitText", R"({"type":"approval_required","approvalCode":"12"})",
                  ConnectorSetupEvent::approvalRequired("", "")},
        ParseCase{"approvalFullWidthDigits",
                  QStringLiteral(u"{\"type\":\"approval_required\",\"approvalCode\":\"\uff11\uff12\uff13\"}"),
                  ConnectorSetupEvent::approvalRequired("", "")},
        ParseCase{"approvalWithoutCode", R"({"type":"approval_required","ownerEmail":5})",
                  ConnectorSetupEvent::approvalRequired("", "")},
        ParseCase{"resultOkOnly", R"({"type":"result","ok":true})", ConnectorSetupEvent::result(okResult())},
        ParseCase{"resultWithoutOk", R"({"type":"result"})", ConnectorSetupEvent::ignored()},
        ParseCase{"resultOkAsText", R"({"type":"result","ok":"true"})", ConnectorSetupEvent::ignored()},
        ParseCase{"resultOkNull", R"({"type":"result","ok":null})", ConnectorSetupEvent::ignored()},
        ParseCase{"resultApprovalCodeNumber", R"({"type":"result","ok":true,"approval":{"approvalCode":7}})",
                  ConnectorSetupEvent::ignored()},
        ParseCase{"resultErrorWithoutMessage", R"({"type":"result","ok":false,"error":{"code":"X"}})",
                  ConnectorSetupEvent::ignored()},
        ParseCase{"resultProviderNotObject", R"({"type":"result","ok":true,"providers":{"claude":true}})",
                  ConnectorSetupEvent::ignored()},
        ParseCase{"resultProviderBadMember",
                  R"({"type":"result","ok":true,"providers":{"claude":{"ready":1}}})",
                  ConnectorSetupEvent::ignored()},
        ParseCase{"resultFractionalCount",
                  R"({"type":"result","ok":true,"providers":{"codex":{"connectedSessions":1.5}}})",
                  ConnectorSetupEvent::ignored()},
        ParseCase{"otherType", R"({"type":"log","message":"hi"})", ConnectorSetupEvent::ignored()},
        ParseCase{"plainText", "Installing the connector...", ConnectorSetupEvent::ignored()},
        ParseCase{"emptyLine", "", ConnectorSetupEvent::ignored()},
        ParseCase{"jsonArray", R"([{"type":"result","ok":true}])", ConnectorSetupEvent::ignored()},
        ParseCase{"exactlyTheLimit", paddedLine(524288), progress(ConnectorSetupStage::install)},
        ParseCase{"oneByteOverTheLimit", paddedLine(524289), ConnectorSetupEvent::ignored()}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the members one by one instead of comparing whole events, so a failure names the member
// that went wrong. It is registered apart from the table, whose tests run under
// Table/SetupLineParse.
TEST(SetupLineParse, ReadsAFullResult) {
    // The adjacent raw strings join into one line without breaks. The line also holds an unknown
    // member, extra, which must not make the parser ignore the result.
    const QString line = QStringLiteral(
        R"({"type":"result","ok":false,"connected":true,"ready":false,"paired":true,)"
        R"("backend":"https://api.example","connection":"online","pairing":"pending","installation":"updated",)"
        R"("version":"1.4.2","claudeShortcut":"skipped","cleanup":"done","extra":[1,2],)"
        R"("providers":{"claude":{"ready":true},"codex":{"registered":true,"registration":"ok",)"
        R"("needsReload":false,"needsRestart":true,"connectedSessions":2.0,"selectedSessionConnected":null}},)"
        R"("error":{"code":"PAIRING_EXPIRED","message":"Code expired","action":"Try again","stage":"pair"},)"
        R"("approval":{"approvalCode":"0042","ownerEmail":"owner@example.com"}})");
    const auto event = Output::parse(line);
    const auto* result = event.as<ConnectorSetupEvent::Result>();
    // as gives a null pointer when the event is of another kind, so the test has to stop here
    // before the pointer is used.
    ASSERT_NE(result, nullptr) << event.description().toStdString();
    // Refers into event, which therefore has to outlive the checks below.
    const ConnectorSetupResult& r = result->result;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.connected, true);
    EXPECT_EQ(r.ready, false);
    EXPECT_EQ(r.paired, true);
    EXPECT_EQ(r.backend, "https://api.example");
    EXPECT_EQ(r.connection, "online");
    EXPECT_EQ(r.pairing, "pending");
    EXPECT_EQ(r.installation, "updated");
    EXPECT_EQ(r.version, "1.4.2");
    EXPECT_EQ(r.claudeShortcut, "skipped");
    EXPECT_EQ(r.cleanup, "done");
    // A fatal check, because reading through an empty optional below would be undefined behaviour.
    // The error and approval blocks guard themselves in the same way.
    ASSERT_TRUE(r.providers.has_value());
    ASSERT_EQ(r.providers->size(), 2);
    EXPECT_EQ(r.providers->value("claude").ready, true);
    const auto codex = r.providers->value("codex");
    EXPECT_EQ(codex.registered, true);
    EXPECT_EQ(codex.registration, "ok");
    EXPECT_EQ(codex.needsReload, false);
    EXPECT_EQ(codex.needsRestart, true);
    // The input says 2.0: a number with a zero fraction counts as whole, whereas 1.5 in the table
    // makes the line ignored.
    EXPECT_EQ(codex.connectedSessions, 2);
    // An explicit null leaves the member empty rather than false.
    EXPECT_EQ(codex.selectedSessionConnected, std::nullopt);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, "PAIRING_EXPIRED");
    EXPECT_EQ(r.error->message, "Code expired");
    EXPECT_EQ(r.error->action, "Try again");
    EXPECT_EQ(r.error->stage, "pair");
    ASSERT_TRUE(r.approval.has_value());
    // The result carries the approval code unvalidated.
    EXPECT_EQ(r.approval->approvalCode, "0042");
    EXPECT_EQ(r.approval->ownerEmail, "owner@example.com");
}

// A null in an optional member reads as if the member were absent. The required ok differs: the
// table's resultOkNull row expects the line to be ignored.
TEST(SetupLineParse, LeavesNullOptionalMembersEmpty) {
    const auto event =
        Output::parse(R"({"type":"result","ok":true,"version":null,"error":null,"providers":null})");
    EXPECT_EQ(event, ConnectorSetupEvent::result(okResult()));
}

// One row: a whole block of output and the number expected from it. The number stays text so that
// the leading zero of "042" survives, and nullopt means that none was found.
struct PairOutputCase {
    const char* name;
    QString output;
    std::optional<QString> expected;
    friend void PrintTo(const PairOutputCase& row, std::ostream* out) { *out << row.name; }
};

class PairOutputApprovalNumber : public ::testing::TestWithParam<PairOutputCase> {};

TEST_P(PairOutputApprovalNumber, FindsTheMatchingNumber) {
    const auto& row = GetParam();
    EXPECT_EQ(Output::approvalNumber(row.output), row.expected);
}

// The label must come first on its line, apart from white space, and match in case; exactly three
// ASCII digits must follow. The first labelled line settles the answer, so "4x2" gives nothing
// although a later line offers 777. Several characters besides the newline end a line. In the
// vertical tab row the escape takes four hex digits, so the last 9 is a character of its own on
// the next line, and 161 is still found.
INSTANTIATE_TEST_SUITE_P(
    Table, PairOutputApprovalNumber,
    ::testing::Values(
        PairOutputCase{"paddedLabelAndNumber", "Linking...\n   \n  Matching number:  042   \nDone\n", "042"},
        PairOutputCase{"tabsAndNoBreakSpaces", QStringLiteral(u"\t\u00a0Matching number:\t123\u2002"), "123"},
        PairOutputCase{"twoDigits", "Matching number: 42\n", std::nullopt},
        PairOutputCase{"fourDigits", "Matching number: 0420\n", std::nullopt},
        PairOutputCase{"otherCapitals", "matching Number: 042\n", std::nullopt},
        PairOutputCase{"firstLabelDecides", "Matching number: 4x2\nMatching number: 777\n", std::nullopt},
        PairOutputCase{"noLabel", "Paired.\n", std::nullopt}, PairOutputCase{"empty", "", std::nullopt},
        PairOutputCase{"carriageReturnEndsALine", "progress 10%\rMatching number: 555\rdone", "555"},
        PairOutputCase{"crlfLines", "Welcome\r\nMatching number: 900\r\n", "900"},
        PairOutputCase{"lineSeparatorEndsALine", QStringLiteral(u"a\u2028Matching number: 314\u2029b"),
                       "314"},
        PairOutputCase{"nextLineEndsALine", QStringLiteral(u"a\u0085Matching number: 271"), "271"},
        PairOutputCase{"verticalTabEndsALine", QStringLiteral(u"Matching number: 161\u000b9"), "161"},
        PairOutputCase{"labelMidLine", "Your Matching number: 123\n", std::nullopt},
        PairOutputCase{"fullWidthDigits", QStringLiteral(u"Matching number: \uff10\uff14\uff12"),
                       std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes through every stage, so a new one has to get a raw value, a title and a checklist row, and
// both counts of 11 here have to be raised.
TEST(ConnectorSetupStage, RawValuesRoundTripExactly) {
    ASSERT_EQ(Stages::allCases().size(), 11);
    QSet<QString> raws;
    for (ConnectorSetupStage stage : Stages::allCases()) {
        const QString raw = Stages::rawValue(stage);
        raws.insert(raw);
        EXPECT_EQ(Stages::fromRawValue(raw), stage);
        // Shows that lookup is case-sensitive, and also that each raw value contains at least one
        // lower-case letter.
        EXPECT_EQ(Stages::fromRawValue(raw.toUpper()), std::nullopt);
        EXPECT_FALSE(Stages::title(stage).isEmpty());
        // Guards against a stage folding into one that the checklist does not contain.
        EXPECT_TRUE(Stages::checklist().contains(Stages::checklistStage(stage)));
    }
    // A set drops duplicates, so 11 entries prove that no two stages share a raw value.
    EXPECT_EQ(raws.size(), 11);
    // The enumerator's own spelling is not a raw value; the parse table uses verify_package for
    // this stage.
    EXPECT_EQ(Stages::fromRawValue("verifyPackage"), std::nullopt);
}

TEST(ConnectorSetupStage, FoldsIntoTheChecklist) {
    // Written out by hand because the order matters: list equality compares position by position.
    const QList<ConnectorSetupStage> checklist{ConnectorSetupStage::download,
                                               ConnectorSetupStage::verifyPackage,
                                               ConnectorSetupStage::install,
                                               ConnectorSetupStage::findAssistants,
                                               ConnectorSetupStage::pair,
                                               ConnectorSetupStage::start,
                                               ConnectorSetupStage::verifyConnection};
    EXPECT_EQ(Stages::checklist(), checklist);
    // These four stages have no row of their own. Together with the seven in the list they account
    // for all 11.
    EXPECT_EQ(Stages::checklistStage(ConnectorSetupStage::inspect), ConnectorSetupStage::download);
    EXPECT_EQ(Stages::checklistStage(ConnectorSetupStage::pairingCode), ConnectorSetupStage::pair);
    EXPECT_EQ(Stages::checklistStage(ConnectorSetupStage::registerService), ConnectorSetupStage::start);
    EXPECT_EQ(Stages::checklistStage(ConnectorSetupStage::claudeShortcut), ConnectorSetupStage::start);
    // A stage with its own row must map to itself, so folding twice gives the same stage as
    // folding once.
    for (ConnectorSetupStage stage : checklist) {
        EXPECT_EQ(Stages::checklistStage(stage), stage);
    }
    EXPECT_EQ(Stages::title(ConnectorSetupStage::pairingCode), "Creating a secure link");
    EXPECT_EQ(Stages::title(ConnectorSetupStage::findAssistants), "Finding Claude and Codex");
}

} // namespace
