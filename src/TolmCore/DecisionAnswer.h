#pragma once

#include "TolmCore/TerminalDecision.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolm {

// The user's answer to a decision: `answers` for a question decision, `choice` for a command or file one.
struct DecisionAnswer {
    // Question id to its answers; a valid answer holds exactly one string per question.
    std::optional<QMap<QString, QStringList>> answers;
    // The chosen choice id.
    std::optional<QString> choice;

    static constexpr qsizetype maximumAnswerLength = 8000;

    bool isValid(const TerminalDecision& decision) const;
    // Adds "answers" (question id to a list of strings) and "choice", each only when present.
    void insertInto(QJsonObject& body) const;

    friend bool operator==(const DecisionAnswer&, const DecisionAnswer&) = default;
};

} // namespace tolm
