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

    // The blocks of `message` from `from` on, where `from` is 0 or a `settled` offset of an earlier split of
    // a message this one extends. `settled` is where the line after the last code block closed in that part
    // starts (or `from`): the `settledBlocks` first blocks end before it and stay the same whatever is
    // appended to the message, so a longer message can be split again from there.
    struct Tail {
        QList<MessageBlock> blocks;
        qsizetype settled = 0;
        qsizetype settledBlocks = 0;
    };
    static Tail splitFrom(const QString& message, qsizetype from);

    friend bool operator==(const MessageBlock&, const MessageBlock&) = default;
};

} // namespace tolm
