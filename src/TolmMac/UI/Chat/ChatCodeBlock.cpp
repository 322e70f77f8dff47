/*
 * Shows code on a rounded panel, first as text painted directly and then through a selectable view
 * laid over the same place. The first paint queues the making of that view; from then on painting
 * draws only the panel. The code string and its line measures are kept whether or not the view
 * exists, so the height is known without it. Every change of code updates the string, then the
 * measures, then the view, and then the geometry that depends on them.
 */
#include "TolmMac/UI/Chat/ChatCodeBlock.h"

#include "TolmMac/UI/Chat/ChatCodeStyle.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tolm {

namespace {

using namespace ChatCodeStyle;

// The width assumed for the size hint until the block has been given a size.
constexpr int unplacedWidth = 560;

// The code itself: sideways scrolling only; an upward or downward wheel goes on to the transcript.
class CodeView final : public QPlainTextEdit {
public:
    explicit CodeView(QWidget* parent)
        : QPlainTextEdit(parent) {
        setObjectName(QStringLiteral("chatMessageBody.codeText"));
        setFont(Fonts::code(codeSize));
        setReadOnly(true);
        setUndoRedoEnabled(false);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::ClickFocus);
        // Without a margin the text starts at the view's corner, where the block paints its first
        // line before the view exists.
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        // Must equal the height that the line measures reserve below the code, or the bar would
        // cover the last line.
        horizontalScrollBar()->setFixedHeight(scrollBarHeight);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        // Equal movement on both axes counts as vertical: 30 across and 10 down scrolls here, 10
        // and 10 is ignored and reaches the parent.
        if (std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y())) {
            QPlainTextEdit::wheelEvent(event);
        } else {
            event->ignore();
        }
    }
};

} // namespace

ChatCodeBlock::ChatCodeBlock(const std::optional<QString>& language, const QString& code, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chatMessageBody.code"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height depends on the width, because a block too narrow for its longest line also needs
    // room for the scroll bar.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (language.has_value()) {
        m_caption = new ThemedLabel(*language, captionSize, Theme::Name::secondary, QFont::Medium);
        m_caption->setObjectName(QStringLiteral("chatMessageBody.language"));
        m_caption->setParent(this);
    }
    setCode(code);
    Theme::bind(this, [this] { applyColors(); });
}

// Code that starts with the current code is treated as growth, and only the new tail is measured
// and inserted: from "a" to "a\nb" the tail is "\nb". Anything else replaces the measures and the
// view's text. Empty current code is excluded, since every string starts with it. `m_code` is
// assigned before growing because the measures need the whole new text.
void ChatCodeBlock::setCode(const QString& code) {
    if (code == m_code) {
        return;
    }
    const bool grows = !m_code.isEmpty() && code.startsWith(m_code);
    const QString added = grows ? code.mid(m_code.size()) : code;
    m_code = code;
    if (grows) {
        m_lines.grow(m_code, added);
    } else {
        m_lines = ChatCodeLines::of(m_code);
    }
    if (m_view) {
        if (grows) {
            // A cursor of its own edits the document, so the user's selection is not replaced by
            // the new text. It also works although the view is read-only.
            QTextCursor end(m_view->document());
            end.movePosition(QTextCursor::End);
            end.insertText(added);
        } else {
            m_view->setPlainText(code);
        }
    }
    updateGeometry();
    place();
    update();
}

// `m_view` is set first because the colouring and placing below skip a missing view. It must be
// shown explicitly, as a child added to a visible parent stays hidden. The signal is sent once,
// after the view is complete.
QPlainTextEdit* ChatCodeBlock::codeView() {
    if (!m_view) {
        m_view = new CodeView(this);
        m_view->setPlainText(m_code);
        applyColors();
        place();
        m_view->show();
        Q_EMIT codeViewMade();
    }
    return m_view;
}

int ChatCodeBlock::heightForWidth(int width) const {
    return m_lines.blockHeight(width, m_caption != nullptr);
}

QSize ChatCodeBlock::sizeHint() const {
    // Before the first resize `width()` holds only a default that says nothing about the layout.
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : unplacedWidth;
    return {width, heightForWidth(width)};
}

QSize ChatCodeBlock::minimumSizeHint() const {
    return {2 * padding + 40, sizeHint().height()};
}

// Positions the children by hand, as the block has no layout. The caption's height comes out as
// that of its font, because `codeTop()` is padding, caption and gap together. `codeHeight` expects
// the block's full width and takes the padding off itself.
void ChatCodeBlock::place() {
    const int inner = std::max(0, width() - 2 * padding);
    if (m_caption) {
        m_caption->setGeometry(padding, padding, inner, codeTop() - padding - captionGap);
    }
    if (m_view) {
        m_view->setGeometry(padding, codeTop(), inner, m_lines.codeHeight(width()));
    }
}

void ChatCodeBlock::applyColors() {
    // Without a view the next paint reads the theme's colours directly.
    if (!m_view) {
        update();
        return;
    }
    // The name includes the alpha channel, so translucent colours survive in the style sheet.
    const QString handle = Theme::strongLine().name(QColor::HexArgb);
    const QString pressed = Theme::tertiary().name(QColor::HexArgb);
    m_view->horizontalScrollBar()->setStyleSheet(
        QStringLiteral(
            "QScrollBar:horizontal { background: transparent; height: %1px; margin: 0; border: none; }"
            "QScrollBar::handle:horizontal { background: %2; border-radius: 3px; min-width: 24px;"
            " margin: 1px 0; }"
            "QScrollBar::handle:horizontal:hover, QScrollBar::handle:horizontal:pressed"
            " { background: %3; }"
            "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
            "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal"
            " { background: transparent; }")
            .arg(scrollBarHeight)
            .arg(handle, pressed));
    QPalette colors = m_view->palette();
    // Lets the panel painted by the block show through the view.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Theme::ink());
    colors.setColor(QPalette::Highlight, Theme::selection());
    colors.setColor(QPalette::HighlightedText, Theme::ink());
    m_view->setPalette(colors);
    update();
}

void ChatCodeBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Several paints may come before the queued call runs; each queues another, but `codeView()` makes
// the view only once. A call still pending when the block is destroyed is dropped with it.
void ChatCodeBlock::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(panel, Theme::sunken());
    if (m_view) {
        return;
    }
    // Seen for the first time: the lines in view are drawn as the view will show them, and the view is made
    // once this paint is done.
    QMetaObject::invokeMethod(
        this, [this] { codeView(); }, Qt::QueuedConnection);
    const QFontMetricsF metrics(codeFont());
    const double lineHeight = metrics.lineSpacing();
    const int top = codeTop();
    const QRect exposed = event->rect();
    const int first = std::max(0, int((exposed.top() - top) / lineHeight));
    const int last = std::min(m_lines.count - 1, int((exposed.bottom() - top) / lineHeight) + 1);
    painter.setFont(codeFont());
    painter.setPen(Theme::ink());
    painter.setClipRect(QRect(padding, top, std::max(0, width() - 2 * padding), m_lines.codeHeight(width())));
    qsizetype start = 0;
    // Line starts are not stored, so the walk begins at the top and skips what lies above. A start
    // of -1 marks that the last line is done.
    for (int line = 0; line <= last && start >= 0; ++line) {
        const qsizetype end = m_code.indexOf(QLatin1Char('\n'), start);
        if (line >= first) {
            const QString text = m_code.mid(start, end < 0 ? -1 : end - start);
            // Text is placed by its baseline, hence the ascent.
            painter.drawText(QPointF(padding, top + line * lineHeight + metrics.ascent()), text);
        }
        start = end < 0 ? -1 : end + 1;
    }
}

} // namespace tolm
