/*
 * Shows a command in a read-only text box that grows to hold its lines, on a panel painted by the
 * surrounding widget. The text goes through RevealedText once, at construction, while the original
 * string is kept beside it, so command() and shownText() can differ. The text box itself is
 * transparent; the outer widget draws fill, edge and focus ring, and for that it watches the text
 * box's focus events.
 */
#include "TolmMac/UI/Sessions/CommandView.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Sessions/RevealedText.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tolm {

namespace {

constexpr double cornerRadius = 8;

// Read-only wrapped text exactly as tall as its lines at the width it is given.
class FittedText final : public QTextEdit {
public:
    FittedText() {
        // Without the height-for-width flag the layout would not ask how tall the text is at the
        // width it hands out.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Measures a clone, so that trying out a width leaves the visible document's layout alone.
        // The width is held to at least 1 because a negative one would turn wrapping off, and
        // rounding up keeps the last line whole: 33.2 becomes 34.
        const std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setTextWidth(std::max(1, width));
        return int(std::ceil(copy->size().height()));
    }
    // The height is measured at 300 or wider: a box now 200 wide reports its height at 300, one
    // 500 wide its height at 500.
    QSize sizeHint() const override { return QSize(300, heightForWidth(std::max(width(), 300))); }
    QSize minimumSizeHint() const override { return QSize(60, heightForWidth(std::max(width(), 60))); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        // Setting the height causes another resize, but it ends there: the height depends on the
        // width alone, so the second pass finds them equal.
        const int wanted = heightForWidth(width());
        if (wanted != height()) {
            setFixedHeight(wanted);
        }
    }
};

} // namespace

CommandView::CommandView(const QString& command, QWidget* parent)
    : QWidget(parent)
    , m_command(command)
    , m_text(new FittedText) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(m_text);
    m_text->setObjectName(QStringLiteral("decision.commandText"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setAcceptRichText(false);
    // FittedText measures only the document, so a frame, or the document margin set to 0 below,
    // would take room from the lines.
    m_text->setFrameShape(QFrame::NoFrame);
    // A scroll bar would narrow the text and wrap it differently from the width it was measured
    // at.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Breaks inside a word when it has to, so a long path without spaces still wraps.
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setUndoRedoEnabled(false);
    // Tab moves on to the next control instead of being taken by the text box.
    m_text->setTabChangesFocus(true);
    m_text->setFocusPolicy(Qt::StrongFocus);
    m_text->setFont(Fonts::code(12.5));
    m_text->document()->setDocumentMargin(0);
    m_text->setPlainText(RevealedText::of(command));
    m_text->setAccessibleName(QStringLiteral("Command"));
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);
    m_text->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Theme::bind(this, [this] {
        QPalette colors = m_text->palette();
        colors.setColor(QPalette::Text, Theme::ink());
        // A transparent base lets the panel painted by the outer widget show through behind the
        // text.
        colors.setColor(QPalette::Base, Qt::transparent);
        colors.setColor(QPalette::Window, Qt::transparent);
        colors.setColor(QPalette::Highlight, Theme::selection());
        colors.setColor(QPalette::HighlightedText, Theme::ink());
        m_text->setPalette(colors);
        update();
    });
}

QString CommandView::shownText() const {
    return m_text->toPlainText();
}

// Only watches: the ring is drawn by this widget, so it must repaint when the text gains or loses
// focus, and the event still reaches the text.
bool CommandView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void CommandView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(panel, Theme::sunken());
    // On the warning-tinted card the sunken fill alone is nearly invisible in the light look.
    QPainterPath edge;
    // A pen 1 wide is centred on its path, so the inset of 0.5 keeps the whole line inside the
    // widget. The radius shrinks by the same amount, from 8 to 7.5, to follow the fill's corners.
    edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                        cornerRadius - 0.5);
    painter.strokePath(edge, QPen(Theme::line(), 1));
    if (m_text->hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()), cornerRadius);
    }
}

} // namespace tolm
