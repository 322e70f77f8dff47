#include "TolmMac/UI/Chat/ChatDocumentView.h"

#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>

#include <cmath>

namespace tolm {

ChatDocumentView::ChatDocumentView(QWidget* parent)
    : QTextBrowser(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    // The width is the one the layout around it measured (see heightForWidth), so that the editor never lays
    // the text out again at a width of its own.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    document()->setUndoRedoEnabled(false);
    // No layout until a width is asked for: text written before then is laid out once, at that width.
    document()->setPageSize(QSizeF(0, 0));
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ChatDocumentView::heightForWidth(int width) const {
    if (lineWrapColumnOrWidth() != width) {
        // The widget is placed at the width it was measured for, so the layout made here is the one shown.
        const_cast<ChatDocumentView*>(this)->setLineWrapColumnOrWidth(width);
    }
    return int(std::ceil(document()->size().height()));
}

void ChatDocumentView::showDocument(QTextDocument* text) {
    const int width = int(text->textWidth());
    if (width > 0) {
        setLineWrapColumnOrWidth(width);
    }
    setDocument(text);
    if (width <= 0) {
        text->setPageSize(QSizeF(0, 0));
    }
}

QSize ChatDocumentView::sizeHint() const {
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : 560;
    return {width, heightForWidth(width)};
}

QSize ChatDocumentView::minimumSizeHint() const {
    return {40, testAttribute(Qt::WA_Resized) ? heightForWidth(width()) : 0};
}

void ChatDocumentView::contentChanged() {
    updateGeometry();
}

void ChatDocumentView::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void ChatDocumentView::resizeEvent(QResizeEvent* event) {
    if (viewport()->width() > 0 && lineWrapColumnOrWidth() != viewport()->width()) {
        // Placed without being measured first.
        setLineWrapColumnOrWidth(viewport()->width());
    }
    QTextBrowser::resizeEvent(event);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void ChatDocumentView::scrollContentsBy(int, int) {
    // Placed as tall as its text, it has nothing to scroll to; a selection dragged past its edge keeps
    // the text where it is.
    if (verticalScrollBar()->value() != 0 || horizontalScrollBar()->value() != 0) {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    }
    viewport()->update();
}

} // namespace tolm
