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
// As above; `settled` tells whether the runs stay as they are whatever is appended after a line break at the
// end of `text`: every code span, emphasis and link it opens is closed in it.
QList<InlineRun> parse(const QString& text, bool& settled);
// The text of the runs joined, without styling.
QString plainText(const QList<InlineRun>& runs);
// The link as it may be handed to the desktop: http and https with a host and no user name or password; a
// mailto link cut down to its addresses, subject and body. None for anything else.
std::optional<QUrl> safeLink(const QUrl& url);
// True only for a link that `safeLink` keeps as it is.
bool isOpenableLink(const QUrl& url);

} // namespace InlineMarkdown

} // namespace tolm
