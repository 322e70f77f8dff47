#include "TolmCore/MessageBlock.h"

#include "TolmCore/Text.h"

namespace tolm {

namespace {

constexpr qsizetype languageLimit = 20;
const QString fence = QStringLiteral("```");

// Lines at every line feed, empty ones kept; a carriage return just before a line feed belongs to the
// line end, so text written with CRLF line ends is cut the same way.
QList<QString> lines(const QString& text) {
    QList<QString> result = text.split(u'\n');
    for (qsizetype index = 0; index + 1 < result.size(); ++index) {
        if (result[index].endsWith(u'\r')) {
            result[index].chop(1);
        }
    }
    return result;
}

class Splitter {
public:
    QList<MessageBlock> run(const QString& message) {
        for (const QString& line : lines(message)) {
            const QString trimmed = Text::trimmedSpacesAndTabs(line);
            const bool isFence = trimmed.startsWith(fence);
            if (!m_inCode) {
                if (isFence) {
                    flushProse();
                    const QString tag = Text::trimmedSpacesAndTabs(trimmed.mid(fence.size()));
                    m_language = tag.isEmpty() ? std::nullopt
                                               : std::optional(Text::graphemePrefix(tag, languageLimit));
                    m_code.clear();
                    m_inCode = true;
                } else {
                    m_prose.append(line);
                }
            } else if (isFence) {
                emitCode();
            } else {
                m_code.append(line);
            }
        }
        if (m_inCode) {
            emitCode();
        }
        flushProse();
        return std::move(m_blocks);
    }

private:
    void flushProse() {
        QString prose = Text::trimmedLineBreaks(m_prose.join(u'\n'));
        if (!prose.isEmpty()) {
            m_blocks.append(MessageBlock::text(std::move(prose)));
        }
        m_prose.clear();
    }

    void emitCode() {
        m_blocks.append(MessageBlock::code(std::move(m_language), m_code.join(u'\n')));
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
    return Splitter().run(message);
}

} // namespace tolm
