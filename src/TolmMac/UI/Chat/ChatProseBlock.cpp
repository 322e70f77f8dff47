/*
 * Turns prose into a flat list of blocks in one pass over its lines. Each line is tried as blank,
 * list item, heading and quote, in that order; what matches none waits in a pending list. A blank
 * line, a recognised line or the end of the prose flushes the pending lines into one paragraph, so
 * blocks come out in reading order.
 */
#include "TolmMac/UI/Chat/ChatProseBlock.h"

#include "TolmCore/Text.h"

#include <QRegularExpression>

namespace tolm {

namespace {

constexpr int deepestIndent = 4;

// Captures the leading white space, the marker and the text: "  3) Milk" gives two spaces, "3)"
// and "Milk". A marker without white space and text after it does not match.
const QRegularExpression& listPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^(\s*)([-*+]|\d+[.)])\s+(.+)$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& headingPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^#{1,6}\s+(.+)$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Keeps empty lines, since they end paragraphs: "a\r\n\nb" gives "a", "" and "b". Empty prose
// gives one empty line, which yields no block.
QList<QString> lines(const QString& prose) {
    QList<QString> result;
    qsizetype start = 0;
    for (qsizetype index = 0; index < prose.size(); ++index) {
        if (!Text::isLineBreak(prose.at(index))) {
            continue;
        }
        result.append(prose.mid(start, index - start));
        if (prose.at(index) == u'\r' && index + 1 < prose.size() && prose.at(index + 1) == u'\n') {
            ++index;
        }
        start = index + 1;
    }
    result.append(prose.mid(start));
    return result;
}

class Parser {
public:
    QList<ChatProseBlock> run(const QString& prose) {
        for (const QString& line : lines(prose)) {
            take(line);
        }
        flush();
        return std::move(m_blocks);
    }

private:
    void take(const QString& line) {
        if (Text::trimmedSpacesAndTabs(line).isEmpty()) {
            flush();
            return;
        }
        if (const QRegularExpressionMatch item = listPattern().match(line); item.hasMatch()) {
            flush();
            const QString marker = item.captured(2);
            const bool bullet = marker == u"-" || marker == u"*" || marker == u"+";
            const qsizetype lead = item.capturedLength(1);
            // Two leading characters make one level, so 5 give level 2, and 8 or more give level
            // 4. The comparison comes before the cast, so that a very long lead cannot overflow
            // the int.
            const int indent = lead < 2 * deepestIndent ? int(lead / 2) : deepestIndent;
            append(ChatProseBlock::Kind::list, item.captured(3), bullet ? QStringLiteral("•") : marker,
                   indent);
            return;
        }
        if (const QRegularExpressionMatch heading = headingPattern().match(line); heading.hasMatch()) {
            flush();
            append(ChatProseBlock::Kind::heading, heading.captured(1));
            return;
        }
        if (line.startsWith(u"> ")) {
            flush();
            append(ChatProseBlock::Kind::quote, line.mid(2));
            return;
        }
        m_pending.append(line);
    }

    // Has to run before any other block is appended, or the paragraph would land after the block
    // that ended it. Does nothing when no lines wait.
    void flush() {
        if (!m_pending.isEmpty()) {
            append(ChatProseBlock::Kind::paragraph, m_pending.join(u'\n'));
            m_pending.clear();
        }
    }

    // The id is the list's size before the append, so ids count from 0 without gaps.
    void append(ChatProseBlock::Kind kind, const QString& text, const QString& marker = {}, int indent = 0) {
        m_blocks.append(ChatProseBlock{int(m_blocks.size()), kind, text, marker, indent});
    }

    QList<ChatProseBlock> m_blocks;
    QStringList m_pending;
};

} // namespace

QList<ChatProseBlock> ChatProseBlock::parse(const QString& prose) {
    return Parser().run(prose);
}

} // namespace tolm
