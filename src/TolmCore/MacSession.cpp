#include "TolmCore/MacSession.h"

#include "TolmCore/Text.h"

#include <QRegularExpression>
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
QString openingWrapperTag(const QString& text) {
    for (const QString& tag : wrapperTags()) {
        const qsizetype end = tag.size() + 1;
        if (text.size() < end ||
            QStringView(text).mid(1, tag.size()).compare(tag, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (text.size() == end || text.at(end) == u'>' || Text::isWhitespaceOrNewline(text.at(end))) {
            return tag;
        }
    }
    return {};
}

QRegularExpression caselessPattern(const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

QString collapsedWhitespace(const QString& text) {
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
            result += QStringView(text).mid(start, position - start);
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
    QString text = Text::trimmedWhitespaceAndNewlines(title);
    while (text.startsWith(u'<')) {
        const QString tag = openingWrapperTag(text);
        if (tag.isEmpty()) {
            break;
        }
        const QString closing = QStringLiteral("</") + tag + u'>';
        const qsizetype closingAt = text.indexOf(closing, 0, Qt::CaseInsensitive);
        if (closingAt < 0) {
            return {};
        }
        qsizetype rest = closingAt + closing.size();
        while (rest < text.size() && Text::isWhitespaceOrNewline(text.at(rest))) {
            ++rest;
        }
        text = text.mid(rest);
    }
    return withoutPastes(text);
}

QString MacSession::withoutPastes(const QString& text) {
    static const QRegularExpression anyPaste = caselessPattern(R"(<pasted_content\b[^>]*\bid=)");
    static const QRegularExpression closedPaste =
        caselessPattern(R"(<pasted_content\b[^>]*\bid=[^>]*>[\s\S]*?</pasted_content\b[^>]*>)");
    static const QRegularExpression openPaste =
        caselessPattern(R"(<pasted_content\b[^>]*\bid=[^>]*>[\s\S]*$)");
    static const QRegularExpression pasteTag = caselessPattern(R"(</?pasted_content\b[^>]*>)");

    if (!anyPaste.match(text).hasMatch()) {
        return text;
    }
    QString stripped = text;
    stripped.replace(closedPaste, QStringLiteral(" "));
    stripped.replace(openPaste, QStringLiteral(" "));
    stripped = collapsedWhitespace(stripped);
    if (!stripped.isEmpty()) {
        return stripped;
    }
    QString untagged = text;
    untagged.replace(pasteTag, QStringLiteral(" "));
    return collapsedWhitespace(untagged);
}

size_t qHash(const MacSession& session, size_t seed) noexcept {
    return qHash(session.conversationKey(), seed);
}

} // namespace tolm
