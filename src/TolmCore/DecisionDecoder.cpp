/*
 * Turns the service's JSON into decisions that can be shown and answered. `decode` builds one
 * decision from the inside out: options make up questions, questions and choices make up the
 * decision, and an unreadable part at any depth returns nothing up to `decode`. `decodeList` is
 * where that failure stops, since it skips the unreadable decision and keeps its neighbours. A
 * decision that comes out has the questions or choices its kind needs.
 */
#include "TolmCore/DecisionDecoder.h"

#include "TolmCore/TolerantJSON.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tolm::DecisionDecoder {

namespace {

using TolerantJSON::flag;
using TolerantJSON::string;

// `toObject` gives an empty object for any other kind of value, so the lookups may run before
// `isObject` is tested. Both texts must be present.
std::optional<TerminalQuestion::Option> readOption(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    auto label = string(object, QLatin1StringView("label"));
    auto description = string(object, QLatin1StringView("description"));
    if (!value.isObject() || !label || !description) {
        return std::nullopt;
    }
    return TerminalQuestion::Option{std::move(*label), std::move(*description)};
}

std::optional<TerminalQuestion> readQuestion(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    auto id = string(object, QLatin1StringView("id"));
    auto header = string(object, QLatin1StringView("header"));
    auto text = string(object, QLatin1StringView("question"));
    if (!id || !header || !text) {
        return std::nullopt;
    }
    TerminalQuestion question;
    question.id = std::move(*id);
    question.header = std::move(*header);
    question.question = std::move(*text);
    question.isOther = flag(object, QLatin1StringView("isOther"), false);
    question.isSecret = flag(object, QLatin1StringView("isSecret"), false);
    // Options that are absent or not an array leave the field unset and the question readable,
    // whereas an empty array gives an empty list. `DecisionAnswer` treats both as a question for
    // free text.
    if (const QJsonValue options = object.value(QLatin1StringView("options")); options.isArray()) {
        const QJsonArray array = options.toArray();
        QList<TerminalQuestion::Option> read;
        read.reserve(array.size());
        for (const QJsonValue& element : array) {
            auto option = readOption(element);
            // Dropping just this option would show the user an incomplete set of answers, so the
            // question fails as a whole, and the decision with it.
            if (!option) {
                return std::nullopt;
            }
            read.append(std::move(*option));
        }
        question.options = std::move(read);
    }
    return question;
}

// Needs both texts: the label is for display, while the id is what `DecisionAnswer` compares with
// the user's choice.
std::optional<TerminalDecision::Choice> readChoice(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    auto id = string(object, QLatin1StringView("id"));
    auto label = string(object, QLatin1StringView("label"));
    if (!value.isObject() || !id || !label) {
        return std::nullopt;
    }
    return TerminalDecision::Choice{std::move(*id), std::move(*label)};
}

// Every element must read; the first one that does not makes the whole list unreadable.
template <typename Item, typename Reader>
bool readAll(const QJsonArray& array, Reader read, std::optional<QList<Item>>& into) {
    QList<Item> items;
    items.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto item = read(element);
        if (!item) {
            return false;
        }
        items.append(std::move(*item));
    }
    // Assigned only once all elements have been read, so a failed call leaves `into` as it was. An
    // empty array succeeds and sets an empty list, which the caller can tell from an unset one.
    into = std::move(items);
    return true;
}

} // namespace

std::optional<TerminalDecision> decode(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    auto id = string(object, QLatin1StringView("id"));
    auto title = string(object, QLatin1StringView("title"));
    const auto kindText = string(object, QLatin1StringView("kind"));
    // An absent kind and an unknown word both end as no kind, which makes the decision unreadable
    // instead of falling back to a default.
    const auto kind = kindText ? TerminalDecision::kindFromRawValue(*kindText) : std::nullopt;
    if (!id || !title || !kind) {
        return std::nullopt;
    }
    TerminalDecision decision;
    decision.id = std::move(*id);
    decision.title = std::move(*title);
    decision.kind = *kind;
    // A value that is not an array is passed over here like an absent one; whether the decision
    // can do without it is settled by the kind check further down.
    if (const QJsonValue questions = object.value(QLatin1StringView("questions")); questions.isArray()) {
        if (!readAll(questions.toArray(), readQuestion, decision.questions)) {
            return std::nullopt;
        }
    }
    if (const QJsonValue choices = object.value(QLatin1StringView("choices")); choices.isArray()) {
        if (!readAll(choices.toArray(), readChoice, decision.choices)) {
            return std::nullopt;
        }
    }
    // A question decision needs at least one question. The other kinds need a `choices` array, but
    // it may be empty, and `questions` is not required of them.
    if (decision.kind == TerminalDecision::Kind::question) {
        if (!decision.questions || decision.questions->isEmpty()) {
            return std::nullopt;
        }
    } else if (!decision.choices) {
        return std::nullopt;
    }
    // Read after the required parts, since a decision may lack any of these three.
    decision.message = string(object, QLatin1StringView("message"));
    decision.command = string(object, QLatin1StringView("command"));
    decision.cwd = string(object, QLatin1StringView("cwd"));
    return decision;
}

QList<TerminalDecision> decodeList(const QJsonValue& value) {
    QList<TerminalDecision> decisions;
    if (!value.isArray()) {
        return decisions;
    }
    const QJsonArray array = value.toArray();
    // The limit counts elements looked at, not decisions returned: of 25 elements the first 20 are
    // tried, and if 3 of those are unreadable the list holds 17, with none of the last 5 filling
    // the gaps.
    const qsizetype count = std::min(array.size(), maximumListElements);
    for (qsizetype index = 0; index < count; ++index) {
        // An unreadable element is left out silently, so positions in the result need not match
        // those in the array.
        if (auto decision = decode(array.at(index))) {
            decisions.append(std::move(*decision));
        }
    }
    return decisions;
}

} // namespace tolm::DecisionDecoder
