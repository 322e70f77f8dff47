#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// One piece of a chat or assistant message: a run of prose, or code fenced by three backquotes.
struct MessageBlock {
    enum class Kind { text, code };

    Kind kind = Kind::text;
    // The prose of a text block, or the code of a code block.
    QString content;
    // The tag after the opening fence, at most 20 characters; text blocks have none.
    std::optional<QString> language;

    static MessageBlock text(QString prose);
    static MessageBlock code(std::optional<QString> language, QString code);

    // The blocks of a message in the order they occur; empty when there is nothing to show.
    static QList<MessageBlock> split(const QString& message);

    friend bool operator==(const MessageBlock&, const MessageBlock&) = default;
};

} // namespace tolm
