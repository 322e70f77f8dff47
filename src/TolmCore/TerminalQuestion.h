#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// One question of a question-kind decision; answers are keyed by `id`.
struct TerminalQuestion {
    struct Option {
        // The answer text that is sent.
        QString label;
        QString description;

        friend bool operator==(const Option&, const Option&) = default;
    };

    QString id;
    QString header;
    QString question;
    // Free text is allowed besides the options.
    bool isOther = false;
    // The pages mask the answer's input.
    bool isSecret = false;
    std::optional<QList<Option>> options;

    friend bool operator==(const TerminalQuestion&, const TerminalQuestion&) = default;
};

} // namespace tolm
