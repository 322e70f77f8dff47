/*
 * Checks a user's answer against the decision it replies to and writes it into a request body.
 * `isValid` accepts only the form that suits the decision's kind, so an answer carrying both
 * `answers` and `choice` fails for every kind. `insertInto` does no checking of its own and writes
 * whatever is present, so validity has to be settled before it.
 */
#include "TolmCore/DecisionAnswer.h"

#include "TolmCore/Text.h"

#include <QJsonArray>

#include <algorithm>

namespace tolm {

namespace {

bool answersQuestion(const TerminalQuestion& question, const QString& answer) {
    // Trimming serves only the test for blank text. The label comparison below uses the answer as
    // given, so " Yes" does not match the option "Yes".
    if (Text::trimmedWhitespaceAndNewlines(answer).isEmpty() ||
        Text::exceedsGraphemes(answer, DecisionAnswer::maximumAnswerLength)) {
        return false;
    }
    // Free text is accepted when there are no options to choose from or when the question allows
    // another answer.
    if (!question.options || question.options->isEmpty() || question.isOther) {
        return true;
    }
    return std::any_of(question.options->cbegin(), question.options->cend(),
                       [&](const TerminalQuestion::Option& option) { return option.label == answer; });
}

} // namespace

bool DecisionAnswer::isValid(const TerminalDecision& decision) const {
    switch (decision.kind) {
    case TerminalDecision::Kind::question: {
        // With distinct question ids, equal sizes plus a hit for each question leave no room for
        // stray entries: questions a and b with answers a and c have equal sizes, but the lookup
        // of b fails.
        if (choice || !answers || !decision.questions || decision.questions->isEmpty() ||
            answers->size() != decision.questions->size()) {
            return false;
        }
        for (const TerminalQuestion& question : *decision.questions) {
            const auto entry = answers->constFind(question.id);
            if (entry == answers->cend() || entry->size() != 1 ||
                !answersQuestion(question, entry->first())) {
                return false;
            }
        }
        return true;
    }
    case TerminalDecision::Kind::command:
    case TerminalDecision::Kind::file:
        if (answers || !choice || !decision.choices) {
            return false;
        }
        // An empty list of choices matches nothing, so no answer to such a decision is valid.
        return std::any_of(decision.choices->cbegin(), decision.choices->cend(),
                           [&](const TerminalDecision::Choice& offered) { return offered.id == *choice; });
    }
    return false;
}

void DecisionAnswer::insertInto(QJsonObject& body) const {
    if (answers) {
        QJsonObject byQuestion;
        for (auto entry = answers->cbegin(); entry != answers->cend(); ++entry) {
            byQuestion.insert(entry.key(), QJsonArray::fromStringList(entry.value()));
        }
        body.insert(QStringLiteral("answers"), byQuestion);
    }
    if (choice) {
        body.insert(QStringLiteral("choice"), *choice);
    }
}

} // namespace tolm
