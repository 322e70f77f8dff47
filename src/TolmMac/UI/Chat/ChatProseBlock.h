#pragma once

#include <QList>
#include <QString>

namespace tolm {

// One line-level block of a chat message's prose: a paragraph, a heading, a list item or a quote, without its
// line syntax.
struct ChatProseBlock {
    enum class Kind { paragraph, heading, list, quote };

    // The block's position among the blocks of one prose run.
    int id = 0;
    Kind kind = Kind::paragraph;
    QString text;
    // For a list item, "•" for "-", "*" and "+", else the number and delimiter as written; empty otherwise.
    QString marker;
    // For a list item, its nesting level 0 to 4; 0 otherwise.
    int indent = 0;

    // Cuts prose into blocks, line by line. A carriage return and line feed together end one line, as the
    // message's own split reads them.
    static QList<ChatProseBlock> parse(const QString& prose);

    friend bool operator==(const ChatProseBlock&, const ChatProseBlock&) = default;
};

} // namespace tolm
