#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tolm {

// One stretch of message prose with its inline styling.
struct InlineRun {
    QString text;
    bool emphasis = false;
    bool strong = false;
    bool code = false;
    // Set only for links that may be opened: http and https without a user name, mailto as `safeLink` gives.
    QUrl link;

    friend bool operator==(const InlineRun&, const InlineRun&) = default;
};

// Inline-only Markdown that keeps white space: emphasis, strong emphasis, code spans, links and autolinks are
// read; block syntax (headings, lists, quotes), HTML and everything else stays literal text, and every space
// and line break stays as written. Never fails: what cannot be read as Markdown is text.
namespace InlineMarkdown {

QList<InlineRun> parse(const QString& text);
// The text of the runs joined, without styling.
QString plainText(const QList<InlineRun>& runs);
// The link as it may be handed to the desktop: http and https with a host and no user name or password; a
// mailto link cut down to its addresses, subject and body. None for anything else.
std::optional<QUrl> safeLink(const QUrl& url);
// True only for a link that `safeLink` keeps as it is.
bool isOpenableLink(const QUrl& url);

} // namespace InlineMarkdown

} // namespace tolm
