/*
 * Lays a logo, a stretching title and a fixed-width trailing word inside a button that paints its
 * own background. The child widgets let mouse events through, so the whole row behaves as one
 * target for hovering and clicking. Enter and leave events set m_hovering and ask for a repaint,
 * and paintEvent combines that flag with the button's pressed and focus state.
 */
#include "TolmMac/UI/Home/ProviderRowButton.h"

#include "TolmMac/UI/Components/ElidedLabel.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tolm {

ProviderRowButton::ProviderRowButton(AssistantProvider provider, const QString& title,
                                     const Trailing& trailing, QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 5, 8, 5);
    layout->setSpacing(8);
    layout->addWidget(new ProviderGlyph(provider, 18, this), 0, Qt::AlignVCenter);
    m_title = new ElidedLabel(title, 12.5, Theme::Name::ink, QFont::Normal, Qt::ElideRight, this);
    m_title->setObjectName(QStringLiteral("title"));
    layout->addWidget(m_title, 1, Qt::AlignVCenter);
    m_trailing = new ElidedLabel(trailing.text, 12.5, trailing.color, trailing.weight,
                                 trailing.maximumWidth > 0 ? Qt::ElideRight : Qt::ElideNone, this);
    m_trailing->setObjectName(QStringLiteral("trailing"));
    m_trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int natural = m_trailing->sizeHint().width();
    // The trailing word keeps its natural width unless a positive maximum is smaller. With a
    // maximum of 60, a word 90 wide gets 60 and is elided, while one 40 wide keeps 40; with a
    // maximum of 0, both stay whole. The title has the layout's only stretch and takes what is
    // left.
    m_trailing->setFixedWidth(trailing.maximumWidth > 0 ? std::min(natural, trailing.maximumWidth) : natural);
    layout->addWidget(m_trailing, 0, Qt::AlignVCenter);
    // This must run after the last child is added, since findChildren sees only those that exist
    // by then. A child added later would take the mouse events over its own area.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QString ProviderRowButton::title() const {
    return m_title->text();
}

QString ProviderRowButton::trailingText() const {
    return m_trailing->text();
}

QSize ProviderRowButton::sizeHint() const {
    return layout()->sizeHint();
}

void ProviderRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off each side so that a one-pixel outline along this edge falls within
    // the widget instead of being cut.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_hovering || isDown()) {
        painter.setPen(Qt::NoPen);
        // A press wins over hovering, as the pointer is normally over the row in both cases.
        painter.setBrush(isDown() ? Theme::selection() : Theme::hover());
        painter.drawRoundedRect(bounds, 8, 8);
    }
    if (hasFocus()) {
        FocusRing::paint(painter, bounds, 8);
    }
}

void ProviderRowButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ProviderRowButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tolm
