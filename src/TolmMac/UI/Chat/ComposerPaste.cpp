/*
 * Tells text from attachments in two steps: local files on the pasteboard settle it at once,
 * otherwise the shape of the string decides.
 */
#include "TolmMac/UI/Chat/ComposerPaste.h"

#include "TolmCore/Text.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace tolm::ComposerPaste {

bool prefersText(const QMimeData& pasteboard) {
    const QList<QUrl> urls = pasteboard.hasUrls() ? pasteboard.urls() : QList<QUrl>{};
    if (std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); })) {
        return false;
    }
    return prefersText(pasteboard.hasText() ? std::optional<QString>(pasteboard.text()) : std::nullopt);
}

bool prefersText(const std::optional<QString>& string) {
    // Trimming comes before the search for blanks, so a web address copied with a trailing newline
    // still counts as a lone address.
    const QString text = Text::trimmedWhitespaceAndNewlines(string.value_or(QString()));
    if (text.isEmpty()) {
        return false;
    }
    if (std::any_of(text.cbegin(), text.cend(), Text::isWhitespaceOrNewline)) {
        return true;
    }
    // A single word has no scheme and counts as text, as does an address with another scheme such
    // as mailto.
    const QString scheme = QUrl(text).scheme().toLower();
    return scheme != QStringLiteral("http") && scheme != QStringLiteral("https");
}

} // namespace tolm::ComposerPaste
