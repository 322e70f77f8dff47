#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace tolm {

// One stretch of message prose with its inline styling.
struct InlineRun {
    QString text;
    bool emphasis = false;
    bool strong = false;
    bool code = false;
    // Set only for links that may be opened (http, https and mailto).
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
bool isOpenableLink(const QUrl& url);

} // namespace InlineMarkdown

} // namespace tolm
