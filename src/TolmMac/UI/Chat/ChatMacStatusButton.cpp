/*
 * Shows a link state and a count as a painted capsule whose contents are child widgets in a row: a
 * dot, a name, a count and a chevron. New state comes in through setStatus(), which replaces the
 * dot when its look changes and hides the count at zero; until its first call there is no dot. The
 * children let the mouse through, so presses, focus and keys belong to the button itself.
 */
#include "TolmMac/UI/Chat/ChatMacStatusButton.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/ConnectionPill.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace tolm {

ChatMacStatusButton::ChatMacStatusButton(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("home.macStatus"));
    setAccessibleName(tr("This Mac"));
    setToolTip(tr("Mac status, approvals, and sessions"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(10, 6, 10, 6);
    m_row->setSpacing(6);
    auto* name = new ThemedLabel(tr("This Mac"), 13, Theme::Name::secondary);
    m_waiting = new ThemedLabel(QString(), 13, Theme::Name::warning);
    m_waiting->setObjectName(QStringLiteral("home.macStatus.waiting"));
    auto* chevron = new QLabel;
    chevron->setFixedSize(10, 10);
    Theme::bind(chevron, [chevron] {
        // The colour is part of the rendered image, so a new colour needs a new pixmap.
        chevron->setPixmap(QPixmap::fromImage(
            SymbolIcons::image(QStringLiteral("chevron.down"), Theme::secondary(), QSizeF(9, 9),
                               chevron->devicePixelRatioF(), QFont::DemiBold)));
    });
    m_row->addWidget(name);
    m_row->addWidget(m_waiting);
    m_row->addWidget(chevron);
    for (QWidget* child :
         {static_cast<QWidget*>(name), static_cast<QWidget*>(m_waiting), static_cast<QWidget*>(chevron)}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A button's children would otherwise draw in the button's text colour.
        child->setForegroundRole(QPalette::WindowText);
    }
    Theme::bind(this, [this] { update(); });
}

QString ChatMacStatusButton::waiting(qsizetype count) {
    return count > 0 ? tr("%1 waiting").arg(count) : QString();
}

QString ChatMacStatusButton::waitingText() const {
    // isHidden() reflects setVisible() on the label itself, so the answer holds even while the
    // window is not shown.
    return m_waiting->isHidden() ? QString() : m_waiting->text();
}

void ChatMacStatusButton::setStatus(const LinkState& link, qsizetype count) {
    const Theme::Name color = ConnectionPill::dotColor(link);
    const bool pulsing = ConnectionPill::pulses(link);
    // An unchanged look leaves the dot widget alone. A changed one deletes it, so a pointer taken
    // from dot() must not be kept across calls.
    if (!m_dot || m_dot->color() != color || m_dot->isPulsing() != pulsing) {
        delete m_dot;
        m_dot = new StatusDot(color, pulsing);
        m_dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_row->insertWidget(0, m_dot);
    }
    m_waiting->setText(waiting(count));
    m_waiting->setVisible(count > 0);
    setAccessibleDescription(waiting(count));
}

void ChatMacStatusButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    QPainterPath capsule;
    // Half the height as radius gives round ends: 15 at a height of 30.
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule, isDown() ? Theme::selection() : Theme::hover());
    if (hasFocus()) {
        FocusRing::paint(painter, capsule);
    }
}

void ChatMacStatusButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter click at once and stop here; other keys, Space among them, keep the base
    // class's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tolm
