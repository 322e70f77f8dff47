/*
 * Cuts a message into prose and fenced code blocks in one pass over its lines. Both split and
 * splitFrom hand the text to a fresh Splitter: run finds the line ends, and take decides, from
 * whether a fence is open, if a line is prose, code or a fence. Collected lines become a block
 * when a fence opens or closes, or when the text ends. Along the way run notes the offset after
 * the last closed fence, from which a grown message can be split again.
 */
#include "TolmCore/MessageBlock.h"

#include "TolmCore/Text.h"

namespace tolm {

namespace {

constexpr qsizetype languageLimit = 20;
const QString fence = QStringLiteral("```");

class Splitter {
public:
    // Lines at every line feed, empty ones kept; a carriage return just before a line feed belongs to the
    // line end, so text written with CRLF line ends is cut the same way.
    MessageBlock::Tail run(const QString& message, qsizetype from) {
        MessageBlock::Tail tail;
        tail.settled = from;
        qsizetype start = from;
        for (;;) {
            const qsizetype feed = message.indexOf(u'\n', start);
            const bool last = feed < 0;
            qsizetype end = last ? message.size() : feed;
            if (!last && end > start && message.at(end - 1) == u'\r') {
                --end;
            }
            const bool closed = take(message.mid(start, end - start));
            // A closing fence on the last line does not move settled, because that line has no
            // line feed yet and may still grow. For "```\na\n```" settled stays at from; with one
            // more line feed it becomes 10.
            if (last) {
                break;
            }
            start = feed + 1;
            if (closed) {
                tail.settled = start;
                tail.settledBlocks = m_blocks.size();
            }
        }
        // A fence left open still gives a code block with the lines so far. Its prose was flushed
        // when it opened, so only one of these two steps adds a block.
        if (m_inCode) {
            emitCode();
        }
        flushProse();
        tail.blocks = std::move(m_blocks);
        return tail;
    }

private:
    // Reads one line; true when it closed a code block.
    bool take(const QString& line) {
        const QString trimmed = Text::trimmedSpacesAndTabs(line);
        const bool isFence = trimmed.startsWith(fence);
        if (m_inCode) {
            if (!isFence) {
                m_code.append(line);
                return false;
            }
            // Inside code, a line that starts with a fence closes the block even if a tag follows,
            // and the rest of that line is dropped.
            emitCode();
            return true;
        }
        if (isFence) {
            flushProse();
            const QString tag = Text::trimmedSpacesAndTabs(trimmed.mid(fence.size()));
            m_language =
                tag.isEmpty() ? std::nullopt : std::optional(Text::graphemePrefix(tag, languageLimit));
            m_code.clear();
            m_inCode = true;
        } else {
            m_prose.append(line);
        }
        return false;
    }

    void flushProse() {
        QString prose = Text::trimmedLineBreaks(m_prose.join(u'\n'));
        // Prose that is empty after trimming gives no block, while an empty fence still gives a
        // code block.
        if (!prose.isEmpty()) {
            m_blocks.append(MessageBlock::text(std::move(prose)));
        }
        m_prose.clear();
    }

    void emitCode() {
        m_blocks.append(MessageBlock::code(std::move(m_language), m_code.join(u'\n')));
        // Moving from an optional leaves it holding a value, so it is reset explicitly.
        m_language.reset();
        m_code.clear();
        m_inCode = false;
    }

    QList<MessageBlock> m_blocks;
    QList<QString> m_prose;
    QList<QString> m_code;
    std::optional<QString> m_language;
    bool m_inCode = false;
};

} // namespace

MessageBlock MessageBlock::text(QString prose) {
    return {Kind::text, std::move(prose), std::nullopt};
}

MessageBlock MessageBlock::code(std::optional<QString> language, QString code) {
    return {Kind::code, std::move(code), std::move(language)};
}

QList<MessageBlock> MessageBlock::split(const QString& message) {
    return Splitter().run(message, 0).blocks;
}

MessageBlock::Tail MessageBlock::splitFrom(const QString& message, qsizetype from) {
    return Splitter().run(message, from);
}

} // namespace tolm
