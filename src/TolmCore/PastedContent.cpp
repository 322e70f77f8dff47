#include "TolmCore/PastedContent.h"

#include <optional>

namespace tolm {

namespace {

const QString tagName = QStringLiteral("pasted_content");
const QString idAttribute = QStringLiteral("id=");

char32_t codePointAt(QStringView text, qsizetype position) {
    const QChar first = text.at(position);
    if (first.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(first, text.at(position + 1));
    }
    return first.unicode();
}

char32_t codePointBefore(QStringView text, qsizetype position) {
    const QChar last = text.at(position - 1);
    if (last.isLowSurrogate() && position >= 2 && text.at(position - 2).isHighSurrogate()) {
        return QChar::surrogateToUcs4(text.at(position - 2), last);
    }
    return last.unicode();
}

// A word character of a regular expression with Unicode properties: a letter, a digit or "_".
bool isWordCharacter(char32_t character) {
    return character == U'_' || QChar::isLetterOrNumber(character);
}

bool startsWithAt(QStringView text, qsizetype position, QStringView word) {
    return text.sliced(position).startsWith(word, Qt::CaseInsensitive);
}

// The end of a tag name "<pasted_content" or "</pasted_content" at `position` that is followed by a word
// boundary, or -1.
qsizetype tagNameEnd(QStringView text, qsizetype position, bool closing) {
    if (text.at(position) != u'<') {
        return -1;
    }
    qsizetype at = position + 1;
    if (closing) {
        if (at >= text.size() || text.at(at) != u'/') {
            return -1;
        }
        ++at;
    }
    if (!startsWithAt(text, at, tagName)) {
        return -1;
    }
    const qsizetype end = at + tagName.size();
    return end == text.size() || !isWordCharacter(codePointAt(text, end)) ? end : -1;
}

// "id=" at `position`, after a word boundary.
bool idAttributeAt(QStringView text, qsizetype position) {
    const QChar first = text.at(position);
    return (first == u'i' || first == u'I') && position > 0 && startsWithAt(text, position, idAttribute) &&
           !isWordCharacter(codePointBefore(text, position));
}

bool openingAt(QStringView text, qsizetype position) {
    return tagNameEnd(text, position, false) >= 0;
}

bool closingAt(QStringView text, qsizetype position) {
    return tagNameEnd(text, position, true) >= 0;
}

bool closerAt(QStringView text, qsizetype position) {
    return text.at(position) == u'>';
}

// The first position at or after a point where a condition holds. The points asked about never move
// backwards, so each finder walks the text at most once.
class ForwardFinder {
public:
    using Condition = bool (*)(QStringView text, qsizetype position);

    ForwardFinder(QStringView text, Condition condition)
        : m_text(text)
        , m_condition(condition) {}

    // The position, or -1 when there is none.
    qsizetype from(qsizetype position) {
        if (m_found >= position) {
            return m_found;
        }
        if (m_exhausted) {
            return -1;
        }
        for (qsizetype at = position; at < m_text.size(); ++at) {
            if (m_condition(m_text, at)) {
                m_found = at;
                return at;
            }
        }
        m_exhausted = true;
        return -1;
    }

private:
    QStringView m_text;
    Condition m_condition;
    qsizetype m_found = -1;
    bool m_exhausted = false;
};

// The opening tags with an id, in order, with the '>' that closes each (or -1 when none follows).
class OpeningTags {
public:
    explicit OpeningTags(QStringView text)
        : m_text(text)
        , m_openings(text, openingAt)
        , m_ids(text, idAttributeAt)
        , m_closers(text, closerAt) {}

    struct Tag {
        qsizetype start;
        qsizetype closer;
    };

    // The first opening tag with an id that starts at or after `position`, or nothing.
    std::optional<Tag> next(qsizetype position) {
        for (qsizetype start = m_openings.from(position); start >= 0; start = m_openings.from(start + 1)) {
            const qsizetype nameEnd = tagNameEnd(m_text, start, false);
            const qsizetype closer = m_closers.from(nameEnd);
            const qsizetype id = m_ids.from(nameEnd);
            if (id >= 0 && (closer < 0 || id < closer)) {
                return Tag{start, closer};
            }
        }
        return std::nullopt;
    }

    // The first '>' at or after the position.
    qsizetype closerFrom(qsizetype position) { return m_closers.from(position); }

private:
    QStringView m_text;
    ForwardFinder m_openings;
    ForwardFinder m_ids;
    ForwardFinder m_closers;
};

} // namespace

bool PastedContent::hasBlock(QStringView text) {
    return OpeningTags(text).next(0).has_value();
}

QString PastedContent::withoutBlocks(QStringView text) {
    QString result;
    result.reserve(text.size());
    {
        OpeningTags tags(text);
        ForwardFinder closingTags(text, closingAt);
        qsizetype copied = 0;
        // The first closing tag after a block's opening tag ends the block; a closing tag needs its '>'.
        for (auto tag = tags.next(0); tag && tag->closer >= 0; tag = tags.next(copied)) {
            const qsizetype closing = closingTags.from(tag->closer + 1);
            const qsizetype end = closing < 0 ? -1 : tags.closerFrom(tagNameEnd(text, closing, true));
            if (end < 0) {
                // No later block can be closed either.
                break;
            }
            result.append(text.sliced(copied, tag->start - copied)).append(u' ');
            copied = end + 1;
        }
        result.append(text.sliced(copied));
    }
    OpeningTags open(result);
    if (const auto tag = open.next(0); tag && tag->closer >= 0) {
        result.truncate(tag->start);
        result.append(u' ');
    }
    return result;
}

QString PastedContent::withoutTags(QStringView text) {
    QString result;
    result.reserve(text.size());
    ForwardFinder closers(text, closerAt);
    qsizetype copied = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) != u'<') {
            continue;
        }
        qsizetype nameEnd = tagNameEnd(text, at, false);
        if (nameEnd < 0) {
            nameEnd = tagNameEnd(text, at, true);
        }
        if (nameEnd < 0) {
            continue;
        }
        const qsizetype closer = closers.from(nameEnd);
        if (closer < 0) {
            break;
        }
        result.append(text.sliced(copied, at - copied)).append(u' ');
        copied = closer + 1;
        at = closer;
    }
    result.append(text.sliced(copied));
    return result;
}

} // namespace tolm
