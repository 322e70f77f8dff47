/*
 * Shows a prose document in a text view, either one of its own or one that its owner writes. Both
 * constructors attach the document, connect links and theme, and then pass through proseChanged
 * when there is new content, which fits interaction and focus to the links and reports the change
 * to the base view. Copying and painting add to the base view's work.
 */
#include "TolmMac/UI/Chat/ChatProseText.h"

#include "TolmMac/UI/Chat/ChatWordBreaks.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QDesktopServices>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace tolm {

ChatProseText::ChatProseText(const QString& prose, QWidget* parent)
    : ChatDocumentView(parent)
    , m_document(new ChatProseDocument(this)) {
    showDocument(m_document);
    follow(true);
    setProse(prose);
}

// The document may already hold text, so the view adapts to it at once instead of waiting for a
// change.
ChatProseText::ChatProseText(ChatProseDocument* document, QWidget* parent)
    : ChatDocumentView(parent)
    , m_document(document) {
    showDocument(m_document);
    follow(false);
    proseChanged();
}

void ChatProseText::follow(bool ownsDocument) {
    setObjectName(QStringLiteral("chatMessageBody.prose"));
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        // Other links are ignored here, so a click on one opens nothing.
        if (InlineMarkdown::isOpenableLink(url)) {
            QDesktopServices::openUrl(url);
        }
    });
    // Bound before the text is written, so that the first write is the only one.
    Theme::bind(this, [this, ownsDocument] {
        QPalette colors = palette();
        colors.setColor(QPalette::Highlight, Theme::selection());
        colors.setColor(QPalette::HighlightedText, Theme::ink());
        colors.setColor(QPalette::Text, Theme::ink());
        setPalette(colors);
        // A document of someone else's is not rewritten here; only this view's palette follows the
        // theme.
        if (ownsDocument) {
            m_document->rewriteAll();
            viewport()->update();
        }
    });
}

void ChatProseText::setProse(const QString& prose) {
    if (m_document->setProse(prose)) {
        proseChanged();
    }
}

void ChatProseText::proseChanged() {
    const bool hasLink = m_document->hasLink();
    // Only text with links takes part in the Tab order, so that each link can be reached from the keyboard.
    const Qt::TextInteractionFlags flags =
        hasLink ? Qt::TextBrowserInteraction : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    // Flags and focus policy change together, and only when links appear or disappear, not with
    // each piece of a growing reply.
    if (textInteractionFlags() != flags) {
        setTextInteractionFlags(flags);
        setFocusPolicy(hasLink ? Qt::StrongFocus : Qt::ClickFocus);
    }
    contentChanged();
}

QMimeData* ChatProseText::createMimeDataFromSelection() const {
    QMimeData* data = ChatDocumentView::createMimeDataFromSelection();
    // Checked first, so that a selection without HTML does not gain an empty HTML form.
    if (data->hasHtml()) {
        data->setHtml(ChatWordBreaks::withoutBreaks(data->html()));
    }
    data->setText(ChatWordBreaks::withoutBreaks(data->text()));
    return data;
}

// Bars are painted first, beneath the text. At a scroll offset of 40 the painter moves up by 40
// and the exposed area down by 40, into document coordinates. The inner scope ends the painter
// before the base class paints on the same viewport, as only one may be active there.
void ChatProseText::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        const int offset = verticalScrollBar()->value();
        painter.translate(0, -offset);
        m_document->paintQuoteBars(painter, QRectF(event->rect()).translated(0, offset));
    }
    ChatDocumentView::paintEvent(event);
}

} // namespace tolm
