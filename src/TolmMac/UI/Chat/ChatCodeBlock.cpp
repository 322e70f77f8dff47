#include "TolmMac/UI/Chat/ChatCodeBlock.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr double cornerRadius = 12;
constexpr int padding = 16;
constexpr int scrollBarHeight = 8;

} // namespace

ChatCodeBlock::ChatCodeBlock(const std::optional<QString>& language, const QString& code, QWidget* parent)
    : QWidget(parent)
    , m_code(new ThemedLabel(code, 13, Theme::Name::ink))
    , m_scroller(new QScrollArea) {
    setObjectName(QStringLiteral("chatMessageBody.code"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);
    if (language.has_value()) {
        auto* caption = new ThemedLabel(*language, 11, Theme::Name::secondary, QFont::Medium);
        caption->setObjectName(QStringLiteral("chatMessageBody.language"));
        column->addWidget(caption);
    }
    m_code->setObjectName(QStringLiteral("chatMessageBody.codeText"));
    m_code->setFont(Fonts::code(13));
    m_code->setWordWrap(false);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_code->setFocusPolicy(Qt::ClickFocus);
    m_code->adjustSize();
    m_scroller->setObjectName(QStringLiteral("chatMessageBody.codeScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroller->setWidgetResizable(false);
    m_scroller->setWidget(m_code);
    // The panel shows through: the scroll area fills its content's background unless told not to.
    m_code->setAutoFillBackground(false);
    m_scroller->setAutoFillBackground(false);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_scroller->horizontalScrollBar()->setFixedHeight(scrollBarHeight);
    m_scroller->setFixedHeight(m_code->sizeHint().height());
    m_scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_scroller);
    Theme::bind(this, [this] { applyColors(); });
}

void ChatCodeBlock::applyColors() {
    const QString handle = Theme::strongLine().name(QColor::HexArgb);
    const QString pressed = Theme::tertiary().name(QColor::HexArgb);
    m_scroller->horizontalScrollBar()->setStyleSheet(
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
    update();
}

void ChatCodeBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Room for the sideways scroll bar below the last line only when lines are wider than the panel.
    const bool scrolls = m_code->sizeHint().width() > width() - 2 * padding;
    m_scroller->setFixedHeight(m_code->sizeHint().height() + (scrolls ? scrollBarHeight + 4 : 0));
}

void ChatCodeBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(panel, Theme::sunken());
}

} // namespace tolm
