#pragma once

#include "TolmCore/MessageBlock.h"
#include "TolmMac/UI/Components/GrowingMarkdown.h"
#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QTextDocument;

namespace tolm {

// An assistant's or a chat's message: prose as inline Markdown, each fenced code block in a monospaced panel
// that scrolls sideways. Links open in the browser only for http, https and mailto.
class MessageText final : public QWidget {
    Q_OBJECT

public:
    using LinkOpener = std::function<void(const QUrl&)>;

    explicit MessageText(const QString& text, QWidget* parent = nullptr);

    // The application's one conversion of message prose into styled runs.
    static QList<InlineRun> markdown(const QString& prose);
    // Writes runs into a document with the prose font and the theme's colours.
    static void fill(QTextDocument& document, const QList<InlineRun>& runs, double pixelSize,
                     double lineSpacing);
    // Turns a document that `fill` wrote with `before` into the one it writes with `after`, rewriting only
    // from the first character where the two differ. With `from`, the document's first `from` characters are
    // kept and `before` and `after` are the runs that follow them.
    static void refill(QTextDocument& document, const QList<InlineRun>& before, const QList<InlineRun>& after,
                       double pixelSize, double lineSpacing, qsizetype from = 0);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // How links are opened; the desktop's browser unless replaced (tests record instead).
    void setLinkOpener(LinkOpener opener);
    // Opens the link as `InlineMarkdown::safeLink` gives it; false when that refuses it.
    bool openLink(const QUrl& url) const;

private:
    // One block as it is shown; `markdown` is a text block's parsed prose.
    struct Shown {
        MessageBlock block;
        QWidget* widget = nullptr;
        GrowingMarkdown markdown;
    };

    void rebuild();
    // Shows `blocks` from the `first` shown block on, keeping the widgets of blocks that did not change and
    // updating a changed prose block in place.
    void showBlocks(qsizetype first, const QList<MessageBlock>& blocks);
    Shown make(const MessageBlock& block);

    QString m_text;
    LinkOpener m_opener;
    QList<Shown> m_shown;
    // Where the text may be split again when it grows, and how many blocks lie before that point.
    qsizetype m_settled = 0;
    qsizetype m_settledBlocks = 0;
};

} // namespace tolm
