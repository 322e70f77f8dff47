/*
 * Sorts keys, pastes and drags before QTextEdit sees them. Return becomes a submit request unless
 * Shift is held or text is being composed. Pasted data may go to the attachment handler first and
 * falls back to plain text, while a drag that carries attachments is answered here from start to
 * drop. Other drags go to QTextEdit, with m_readingDrop marking their drop so that it is inserted
 * as text.
 */
#include "TolmMac/UI/Chat/ComposerTextView.h"

#include "Platform/MimeDataPasteboard.h"
#include "TolmMac/UI/Chat/ChatAttachmentDropDelegate.h"
#include "TolmMac/UI/Chat/ComposerPaste.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>

namespace tolm {

ComposerTextView::ComposerTextView(QWidget* parent)
    : QTextEdit(parent) {
    setAcceptRichText(false);
    setAutoFormatting(QTextEdit::AutoNone);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    // The document's own margin is zero so that textInset is the only space above and below the
    // text; ComposerInput counts on this when it works out the height.
    document()->setDocumentMargin(0);
    setViewportMargins(0, textInset, 0, textInset);
    viewport()->setAutoFillBackground(false);
}

bool ComposerTextView::hasMarkedText() const {
    // Pre-edit text is kept in the layout of the caret's block and is not part of the document's
    // text.
    const QTextLayout* layout = textCursor().block().layout();
    return layout != nullptr && !layout->preeditAreaText().isEmpty();
}

void ComposerTextView::keyPressEvent(QKeyEvent* event) {
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && hasMarkedText()) {
        // The input method that is composing owns the key: half-composed text is neither sent nor split.
        event->accept();
        return;
    }
    // Only the Shift bit is tested, since keypad Enter carries a modifier of its own; Return with
    // Control or Alt therefore submits too.
    if (returnKey && !(event->modifiers() & Qt::ShiftModifier)) {
        // Return never starts a line here, whether or not anything can be sent.
        event->accept();
        Q_EMIT submitRequested();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool ComposerTextView::takesAttachments(const QMimeData& source) const {
    // With no handler set this is false for any data, so a caller that got true can call the
    // handler without checking it.
    return m_pasteAttachments && ChatAttachmentDropDelegate::carriesAttachment(MimeDataPasteboard(source));
}

bool ComposerTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source != nullptr && (source->hasText() || takesAttachments(*source));
}

void ComposerTextView::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr) {
        return;
    }
    // The handler is called last because it may take the data. If it returns false, as it may for
    // a lone web address, the paste goes on as text.
    if (!m_readingDrop && !ComposerPaste::prefersText(*source) && m_pasteAttachments &&
        m_pasteAttachments(MimeDataPasteboard(*source))) {
        return;
    }
    pastePlainText(*source);
}

void ComposerTextView::pastePlainText(const QMimeData& source) {
    // Only the text: formatting, Markdown and HTML on the pasteboard are left behind.
    if (source.hasText()) {
        insertPlainText(source.text());
        ensureCursorVisible();
    }
}

void ComposerTextView::reportDrag(bool over) {
    Q_EMIT attachmentDragChanged(over);
}

void ComposerTextView::answerAttachmentDrag(QDropEvent* event) {
    // This runs on entering and again on each move, so the same value can be reported many times,
    // and a change of m_canDropAttachments during a drag takes effect at the next move. A refused
    // drag is reported as not over the editor.
    reportDrag(m_canDropAttachments);
    if (m_canDropAttachments) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void ComposerTextView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && takesAttachments(*event->mimeData())) {
        answerAttachmentDrag(event);
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void ComposerTextView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData() != nullptr && takesAttachments(*event->mimeData())) {
        answerAttachmentDrag(event);
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void ComposerTextView::dragLeaveEvent(QDragLeaveEvent* event) {
    reportDrag(false);
    QTextEdit::dragLeaveEvent(event);
}

void ComposerTextView::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the end of the drag is reported here.
    reportDrag(false);
    if (event->mimeData() != nullptr && takesAttachments(*event->mimeData())) {
        if (m_canDropAttachments && m_pasteAttachments(MimeDataPasteboard(*event->mimeData()))) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            // Refused attachments stop here too; otherwise QTextEdit could insert a dropped file's
            // address as text.
            event->ignore();
        }
        return;
    }
    // QTextEdit calls insertFromMimeData from within its drop handling. The flag makes that call
    // skip the handler, so a dropped web address goes in as text.
    m_readingDrop = true;
    QTextEdit::dropEvent(event);
    m_readingDrop = false;
}

} // namespace tolm
