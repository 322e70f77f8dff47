/*
 * Checks DecisionAnswer::isValid against the decision being answered. An answer can carry a map of
 * texts keyed by question id, a choice id, both or neither, and the kind of decision settles which
 * of these is acceptable. Small builders make the decisions and answers, constants hold the
 * decisions used repeatedly, and a single table pairs the two with the expected verdict.
 */
#include "TolmCore/DecisionAnswer.h"

#include <gtest/gtest.h>

namespace {

using tolm::DecisionAnswer;
using tolm::TerminalDecision;
using tolm::TerminalQuestion;

// One user-perceived character made of five code points (eight UTF-16 units, eighteen UTF-8 bytes).
const QString family =
    QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");

// Leaving options out makes a free-text question. isOther allows answers beyond the listed
// options.
TerminalQuestion question(QString id, std::optional<QList<TerminalQuestion::Option>> options = std::nullopt,
                          bool isOther = false) {
    TerminalQuestion result;
    result.id = std::move(id);
    result.header = "Header";
    result.question = "Which?";
    result.options = std::move(options);
    result.isOther = isOther;
    return result;
}

TerminalDecision questionDecision(QList<TerminalQuestion> questions) {
    TerminalDecision decision;
    decision.id = "q";
    decision.kind = TerminalDecision::Kind::question;
    decision.title = "Question";
    decision.questions = std::move(questions);
    return decision;
}

// Takes an optional list so that rows can tell absent choices from an empty list; both must refuse
// every answer.
TerminalDecision choiceDecision(TerminalDecision::Kind kind,
                                std::optional<QList<TerminalDecision::Choice>> choices) {
    TerminalDecision decision;
    decision.id = "c";
    decision.kind = kind;
    decision.title = "Run?";
    decision.choices = std::move(choices);
    return decision;
}

// File-level objects are initialised from top to bottom, so these lists have to stay above the
// decisions built from them.
const QList<TerminalQuestion::Option> colours{{"Red", "warm"}, {"Blue", "cold"}};
const QList<TerminalDecision::Choice> approvals{{"allow", "Allow"}, {"deny", "Deny"}};

// Sets the map even when it is empty, which differs from the map being absent.
DecisionAnswer answers(QMap<QString, QStringList> map) {
    return DecisionAnswer{std::move(map), std::nullopt};
}

DecisionAnswer choice(QString id) {
    return DecisionAnswer{std::nullopt, std::move(id)};
}

// The name serves as the test's suffix too, so it must be unique and free of spaces and
// punctuation.
struct AnswerCase {
    const char* name;
    TerminalDecision decision;
    DecisionAnswer answer;
    bool valid;
    friend void PrintTo(const AnswerCase& row, std::ostream* out) { *out << row.name; }
};

class AnswerValidity : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerValidity, FollowsKindAndShape) {
    EXPECT_EQ(GetParam().answer.isValid(GetParam().decision), GetParam().valid);
}

// Mixes a free-text question with one that has options, so one answer can be checked for missing,
// extra and misnamed keys as well as for option matching.
const TerminalDecision twoQuestions = questionDecision({question("a"), question("b", colours)});
const TerminalDecision otherAllowed = questionDecision({question("a", colours, true)});
const TerminalDecision freeText = questionDecision({question("a")});
// An empty option list behaves like no list at all: any text that passes the other checks is
// accepted.
const TerminalDecision emptyOptions = questionDecision({question("a", QList<TerminalQuestion::Option>{})});
const TerminalDecision command = choiceDecision(TerminalDecision::Kind::command, approvals);
const TerminalDecision file = choiceDecision(TerminalDecision::Kind::file, approvals);

// Length is counted in user-perceived characters: 8000 copies of family are 64000 UTF-16 units and
// still pass, while 8001 copies fail. It is counted before trimming, so 7999 copies plus two
// spaces make 8001 and fail, yet text of white space alone is refused as blank. Options and choice
// ids must match exactly, so "blue" fails for "Blue" unless isOther is set. Carrying both parts is
// refused even when the map is empty, as commandWithBoth shows.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerValidity,
    ::testing::Values(
        AnswerCase{"questionsAnswered", twoQuestions, answers({{"a", {"yes"}}, {"b", {"Blue"}}}), true},
        AnswerCase{"extraUnknownEntry", twoQuestions,
                   answers({{"a", {"yes"}}, {"b", {"Blue"}}, {"c", {"more"}}}), false},
        AnswerCase{"missingQuestion", twoQuestions, answers({{"a", {"yes"}}}), false},
        AnswerCase{"wrongKey", twoQuestions, answers({{"a", {"yes"}}, {"x", {"Blue"}}}), false},
        AnswerCase{"twoStrings", freeText, answers({{"a", {"one", "two"}}}), false},
        AnswerCase{"noStrings", freeText, answers({{"a", {}}}), false},
        AnswerCase{"onlySpaces", freeText, answers({{"a", {"  "}}}), false},
        AnswerCase{"onlyLineBreaks", freeText, answers({{"a", {"\n\t\u3000"}}}), false},
        AnswerCase{"eightThousandCharacters", freeText, answers({{"a", {family.repeated(8000)}}}), true},
        AnswerCase{"eightThousandAndOneCharacters", freeText, answers({{"a", {family.repeated(8001)}}}),
                   false},
        AnswerCase{"untrimmedLengthCounts", freeText, answers({{"a", {family.repeated(7999) + "  "}}}),
                   false},
        AnswerCase{"optionCaseDiffers", twoQuestions, answers({{"a", {"yes"}}, {"b", {"blue"}}}), false},
        AnswerCase{"optionSpacingDiffers", twoQuestions, answers({{"a", {"yes"}}, {"b", {"Blue "}}}), false},
        AnswerCase{"otherAcceptsCaseDifference", otherAllowed, answers({{"a", {"blue"}}}), true},
        AnswerCase{"emptyOptionsAcceptAnything", emptyOptions, answers({{"a", {"anything"}}}), true},
        AnswerCase{"questionWithChoiceToo", freeText,
                   DecisionAnswer{QMap<QString, QStringList>{{"a", {"x"}}}, QString("allow")}, false},
        AnswerCase{"questionWithChoiceOnly", freeText, choice("allow"), false},
        AnswerCase{"questionWithNeither", freeText, DecisionAnswer{}, false},
        AnswerCase{"questionsMissing", questionDecision({}), answers({}), false},
        AnswerCase{"commandChoice", command, choice("deny"), true},
        AnswerCase{"fileChoice", file, choice("allow"), true},
        AnswerCase{"choiceCaseDiffers", command, choice("Allow"), false},
        AnswerCase{"choiceByLabelIsNotAnId", command, choice("Deny"), false},
        AnswerCase{"unknownChoice", command, choice("maybe"), false},
        AnswerCase{"emptyChoices",
                   choiceDecision(TerminalDecision::Kind::command, QList<TerminalDecision::Choice>{}),
                   choice("allow"), false},
        AnswerCase{"absentChoices", choiceDecision(TerminalDecision::Kind::file, std::nullopt),
                   choice("allow"), false},
        AnswerCase{"commandWithAnswers", command, answers({{"a", {"allow"}}}), false},
        AnswerCase{"commandWithBoth", command, DecisionAnswer{QMap<QString, QStringList>{}, QString("allow")},
                   false},
        AnswerCase{"commandWithNeither", command, DecisionAnswer{}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
