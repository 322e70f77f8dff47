/*
 * Combines a growing text field with a send button and reports edits and submissions as signals,
 * leaving the text itself untouched on submission. The event filter installed on the field and its
 * frame submits on Return, follows changes of width and paints the frame. On a text change
 * fitHeight runs before draftEdited, so listeners find the field at its new height.
 */
#include "TolmMac/UI/Sessions/FollowUpBar.h"

#include "TolmMac/UI/Components/FieldColors.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Sessions/SendButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

namespace tolm {

namespace {

constexpr int maximumLines = 6;
constexpr double cornerRadius = 16;

} // namespace

FollowUpBar::FollowUpBar(QWidget* parent)
    : QWidget(parent)
    , m_frame(new QWidget)
    , m_field(new QPlainTextEdit)
    , m_send(new SendButton) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 6, 20, 16);
    row->setSpacing(10);
    auto* frameLayout = new QHBoxLayout(m_frame);
    frameLayout->setContentsMargins(14, 10, 14, 10);
    frameLayout->addWidget(m_field);
    row->addWidget(m_frame, 1, Qt::AlignBottom);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    m_frame->installEventFilter(this);

    m_field->setObjectName(QStringLiteral("followUp.field"));
    m_field->setAccessibleName(QStringLiteral("Follow-up"));
    m_field->setFont(Fonts::text(14));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setTabChangesFocus(true);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // fitHeight counts lines and knows nothing of a document margin, so the margin has to be zero
    // for the text to fit.
    m_field->document()->setDocumentMargin(0);
    // Lets the fill painted on the frame show behind the text.
    m_field->viewport()->setAutoFillBackground(false);
    m_field->installEventFilter(this);
    m_send->setObjectName(QStringLiteral("followUp.send"));
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        Q_EMIT draftEdited();
    });
    connect(m_send, &QAbstractButton::clicked, this, &FollowUpBar::sendRequested);
    Theme::bind(this, [this] {
        FieldColors::apply(*m_field);
        m_frame->update();
    });
    // Sets the one-line height at the start, before any text change has called it.
    fitHeight();
}

QString FollowUpBar::draft() const {
    return m_field->toPlainText();
}

// An owner may pass back the draft it has just been told about; setting an equal text again would
// lose the cursor position and the undo history. A different text does emit draftEdited, as
// setPlainText triggers textChanged.
void FollowUpBar::setDraft(const QString& draft) {
    if (draft != m_field->toPlainText()) {
        m_field->setPlainText(draft);
        m_field->moveCursor(QTextCursor::End);
    }
}

void FollowUpBar::setPlaceholder(const QString& placeholder) {
    if (m_field->placeholderText() != placeholder) {
        m_field->setPlaceholderText(placeholder);
        m_field->setAccessibleDescription(placeholder);
    }
}

void FollowUpBar::setFieldEnabled(bool enabled) {
    m_field->setEnabled(enabled);
}

void FollowUpBar::setSendEnabled(bool enabled) {
    m_send->setEnabled(enabled);
}

// Counts lines as laid out, so a wrapped paragraph counts with each of its lines, and a block not
// laid out yet counts as one. Blocks of 1 and 3 lines at a line spacing of 17 give 4 × 17 + 2 =
// 70. Text beyond the limit scrolls.
void FollowUpBar::fitHeight() {
    const QFontMetrics metrics(m_field->font());
    int lines = 0;
    for (QTextBlock block = m_field->document()->begin(); block.isValid() && lines < maximumLines;
         block = block.next()) {
        lines += std::max(1, block.layout() != nullptr ? block.layout()->lineCount() : 1);
    }
    // The last block counted can pass the limit: 5 lines followed by a block of 4 give 9, which
    // becomes 6.
    lines = std::clamp(lines, 1, maximumLines);
    const int height = lines * metrics.lineSpacing() + 2;
    // Setting the height causes a resize event, which calls this method again; the comparison ends
    // that round.
    if (m_field->height() != height) {
        m_field->setFixedHeight(height);
    }
}

bool FollowUpBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // The keypad's Enter counts as well. Returning true keeps the key from the field, so
            // no line break is added. The signal is emitted whether or not the send button is
            // enabled.
            if (returnKey && !(key->modifiers() & Qt::ShiftModifier)) {
                Q_EMIT sendRequested();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The focus ring is drawn on the frame, which does not repaint by itself when the
            // field gains or loses focus.
            m_frame->update();
        } else if (event->type() == QEvent::Resize) {
            // A new width can wrap the text differently and so change the number of lines.
            fitHeight();
        }
    } else if (watched == m_frame && event->type() == QEvent::Paint) {
        QPainter painter(m_frame);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(m_frame->rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, Theme::raised());
        QPainterPath edge;
        edge.addRoundedRect(QRectF(m_frame->rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                            cornerRadius - 0.5);
        painter.strokePath(edge, QPen(Theme::line(), 1));
        if (m_field->hasFocus()) {
            FocusRing::paint(painter, QRectF(m_frame->rect()), cornerRadius);
        }
        // The frame is fully painted here, so its own paint handling is skipped.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FollowUpBar::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
}

} // namespace tolm
