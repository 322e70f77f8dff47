#pragma once

#include "TolmCore/TerminalQuestion.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// A question, command approval or file approval that an assistant waits on.
struct TerminalDecision {
    enum class Kind { question, command, file };

    struct Choice {
        // What is sent back.
        QString id;
        // What is shown.
        QString label;

        friend bool operator==(const Choice&, const Choice&) = default;
    };

    QString id;
    Kind kind = Kind::question;
    QString title;
    std::optional<QString> message;
    std::optional<QString> command;
    std::optional<QString> cwd;
    std::optional<QList<TerminalQuestion>> questions;
    std::optional<QList<Choice>> choices;

    static QString kindRawValue(Kind kind);
    // Nothing for an unknown raw value.
    static std::optional<Kind> kindFromRawValue(const QString& rawValue);

    friend bool operator==(const TerminalDecision&, const TerminalDecision&) = default;
};

} // namespace tolm
