/*
 * Implements a selectable row as a button without text of its own, whose symbol and labels are
 * child widgets in a layout. The mark follows setMarked alone: a click emits clicked, and the
 * owner answers by calling setMarked on the rows concerned.
 */
#include "TolmMac/UI/Sessions/OptionRow.h"

#include "TolmMac/UI/Components/AssistiveToggle.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr double textSize = 12.5;
constexpr int padding = 4;

} // namespace

OptionRow::OptionRow(const QString& label, const QString& description, QWidget* parent)
    : QAbstractButton(parent)
    , m_label(label)
    , m_mark(new SymbolView(QStringLiteral("circle"), 14, Theme::Name::secondary))
    , m_text(new ThemedLabel(label, textSize, Theme::Name::ink)) {
    setCheckable(true);
    AssistiveToggle::actsAsClick(*this, [this] { return m_marked; });
    // Makes Qt repaint the row when the pointer enters or leaves, which the hover fill in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The row can be reached with Tab, but a mouse click does not take the focus away from another
    // widget.
    setFocusPolicy(Qt::TabFocus);
    // Outside text: set as the name, never as the button's text, so that no "&" becomes a shortcut.
    setAccessibleName(label);
    setAccessibleDescription(description);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(8);
    auto* markColumn = new QVBoxLayout;
    // Centres the 14 pixel symbol on the first line of text: a font height of 18 gives a top
    // margin of 2. The stretch below keeps it there when the label wraps.
    markColumn->setContentsMargins(0, (m_text->fontMetrics().height() - 14) / 2, 0, 0);
    markColumn->addWidget(m_mark);
    markColumn->addStretch(1);
    row->addLayout(markColumn);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // Labels inside a button would otherwise draw in the button text colour, not their theme colour.
    m_text->setForegroundRole(QPalette::WindowText);
    m_text->setWordWrap(true);
    texts->addWidget(m_text);
    if (!description.isEmpty()) {
        m_description = new ThemedLabel(description, textSize, Theme::Name::tertiary);
        m_description->setForegroundRole(QPalette::WindowText);
        m_description->setWordWrap(true);
        texts->addWidget(m_description);
    }
    row->addLayout(texts, 1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Theme::bind(this, [this] { update(); });
}

// setChecked runs even when the mark stays the same. Clicking a marked row makes the checkable
// button uncheck itself, and the setMarked(true) that follows has to check it again.
void OptionRow::setMarked(bool marked) {
    const bool changed = marked != m_marked;
    m_marked = marked;
    setChecked(marked);
    if (!changed) {
        return;
    }
    m_mark->setSymbol(marked ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"));
    m_mark->setColor(marked ? Theme::Name::accent : Theme::Name::secondary);
}

// The size methods ask the layout, because the content is in the child widgets. The constructor
// installs that layout, so it is never null here.
QSize OptionRow::sizeHint() const {
    return layout()->sizeHint();
}

QSize OptionRow::minimumSizeHint() const {
    return layout()->minimumSize();
}

// A narrower row wraps its labels into more lines and so needs more height.
int OptionRow::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
}

// Draws just the background and the focus ring; the symbol and labels are children and paint
// themselves on top.
void OptionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    // A pressed row is usually under the pointer too, so the pressed colour takes precedence over
    // the hover colour.
    if (isDown() || underMouse()) {
        QPainterPath shape;
        shape.addRoundedRect(area, 6, 6);
        painter.fillPath(shape, isDown() ? Theme::selection() : Theme::hover());
    }
    if (hasFocus()) {
        FocusRing::paint(painter, area, 6);
    }
}

} // namespace tolm
