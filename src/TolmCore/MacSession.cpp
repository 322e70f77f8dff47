/*
 * Derives a session's identity and the title shown for it. A raw title is trimmed, loses its
 * leading wrapper blocks in visibleTitle(), and then has pasted content removed by
 * withoutPastes(). If nothing is left, displayTitle() falls back to the provider's name. Hashing
 * relies on the same conversation key that identifies the session elsewhere.
 */
#include "TolmCore/MacSession.h"

#include "TolmCore/PastedContent.h"
#include "TolmCore/Text.h"

#include <QStringList>

namespace tolm {

namespace {

const QStringList& wrapperTags() {
    static const QStringList tags{
        QStringLiteral("local-command-caveat"),
        QStringLiteral("local-command-stdout"),
        QStringLiteral("command-name"),
        QStringLiteral("command-message"),
        QStringLiteral("command-args"),
        QStringLiteral("system-reminder"),
        QStringLiteral("user-prompt-submit-hook"),
        QStringLiteral("session-start-hook"),
        QStringLiteral("task-notification"),
        QStringLiteral("bash-input"),
        QStringLiteral("bash-stdout"),
        QStringLiteral("bash-stderr"),
    };
    return tags;
}

// The known wrapper tag that opens the text, or an empty string.
QString openingWrapperTag(QStringView text) {
    for (const QString& tag : wrapperTags()) {
        // `end` is the index just after the tag name, counting the '<' at index 0, which the
        // caller has already checked. For "command-name", 12 characters long, it is 13.
        const qsizetype end = tag.size() + 1;
        if (text.size() < end || text.mid(1, tag.size()).compare(tag, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // The character after the name must close the tag or separate attributes, so
        // "<bash-inputs>" does not pass for "bash-input". A text that stops right after the name
        // still counts as an opening tag.
        if (text.size() == end || text.at(end) == u'>' || Text::isWhitespaceOrNewline(text.at(end))) {
            return tag;
        }
    }
    return {};
}

// Each run of whitespace becomes one space and the ends get none, because a space is added only
// before a word that follows another: "  a \n b " becomes "a b".
QString collapsedWhitespace(QStringView text) {
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        while (position < text.size() && Text::isWhitespaceOrNewline(text.at(position))) {
            ++position;
        }
        const qsizetype start = position;
        while (position < text.size() && !Text::isWhitespaceOrNewline(text.at(position))) {
            ++position;
        }
        if (position > start) {
            if (!result.isEmpty()) {
                result += u' ';
            }
            result += text.mid(start, position - start);
        }
    }
    return result;
}

} // namespace

QString MacSession::conversationKey() const {
    return deviceId + u'/' + AssistantProviders::rawValue(provider) + u'/' + id;
}

bool MacSession::selectable() const {
    return connected && (state == MacSessionState::ready || state == MacSessionState::busy);
}

QString MacSession::displayTitle() const {
    const QString visible = visibleTitle(title);
    if (!visible.isEmpty()) {
        return visible;
    }
    return AssistantProviders::displayName(provider) + QStringLiteral(" session");
}

QString MacSession::visibleTitle(const QString& title) {
    const QString text = Text::trimmedWhitespaceAndNewlines(title);
    // Blocks are skipped by position, never copied off, so the cost stays linear in the title's length.
    qsizetype start = 0;
    // Trimming first, and skipping whitespace after each block, brings the next '<' to `start`, so
    // consecutive blocks all go. "<command-name>x</command-name> Fix login" leaves "Fix login".
    // Any other tag ends the loop and stays in the title.
    while (start < text.size() && text.at(start) == u'<') {
        const QString tag = openingWrapperTag(QStringView(text).sliced(start));
        if (tag.isEmpty()) {
            break;
        }
        const QString closing = QStringLiteral("</") + tag + u'>';
        const qsizetype closingAt = text.indexOf(closing, start, Qt::CaseInsensitive);
        // With no closing tag, everything from here on belongs to the block, so no visible title
        // remains.
        if (closingAt < 0) {
            return {};
        }
        start = closingAt + closing.size();
        while (start < text.size() && Text::isWhitespaceOrNewline(text.at(start))) {
            ++start;
        }
    }
    return withoutPastes(text.sliced(start));
}

QString MacSession::withoutPastes(const QString& text) {
    // Only a text with a pasted block has its whitespace collapsed; any other text is returned
    // unchanged, inner line breaks included.
    if (!PastedContent::hasBlock(text)) {
        return text;
    }
    const QString stripped = collapsedWhitespace(PastedContent::withoutBlocks(text));
    if (!stripped.isEmpty()) {
        return stripped;
    }
    // Reached when removing the blocks left nothing, so that a title made only of pasted content
    // can still show some of it.
    return collapsedWhitespace(PastedContent::withoutTags(text));
}

// Only the key is hashed, while equality compares every field. Two states of one session therefore
// share a hash but remain different entries in a set.
size_t qHash(const MacSession& session, size_t seed) noexcept {
    return qHash(session.conversationKey(), seed);
}

} // namespace tolm
