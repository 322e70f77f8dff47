/*
 * Wraps a combo box so that callers deal in item values instead of indexes: showValue() selects by
 * value, and a user's choice comes out of picked() as the item's data. The style sheet removes the
 * stock arrow, and paintEvent() draws a pair of chevrons in the space that leaves.
 */
#include "TolmMac/UI/Awake/MenuPicker.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace tolm {

MenuPicker::MenuPicker(const QString& accessibleName, const QString& identifier, QWidget* parent)
    : QComboBox(parent) {
    setObjectName(identifier);
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(205);
    setFont(Fonts::text(13));
    // Qt also emits activated when the user chooses the item that is already current, so picked()
    // can repeat an unchanged value.
    connect(this, &QComboBox::activated, this, [this](int index) { Q_EMIT picked(itemData(index)); });
    Theme::bind(this, [this] { applyLook(); });
}

// For a value that no item holds, findData returns -1, which clears the selection; value() is then
// an invalid QVariant. The blocker also silences currentIndexChanged for other listeners.
void MenuPicker::showValue(const QVariant& value) {
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(value));
}

void MenuPicker::paintEvent(QPaintEvent* event) {
    // The base class paints first, since its background would otherwise cover the chevrons.
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::secondary(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF centre(width() - 16, height() / 2.0);
    QPainterPath chevron;
    // Up and down, as a pop-up menu marks itself.
    chevron.moveTo(centre + QPointF(-3.5, -2));
    chevron.lineTo(centre + QPointF(0, -5.5));
    chevron.lineTo(centre + QPointF(3.5, -2));
    chevron.moveTo(centre + QPointF(-3.5, 2));
    chevron.lineTo(centre + QPointF(0, 5.5));
    chevron.lineTo(centre + QPointF(3.5, 2));
    painter.drawPath(chevron);
}

// Focus widens the border from 1 to 2 pixels and cuts the padding by 1, so the text stays put: 1 +
// 4 = 2 + 3 vertically and 1 + 10 = 2 + 9 horizontally.
void MenuPicker::applyLook() {
    setStyleSheet(
        QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid %3; border-radius: 7px;"
                       " padding: 4px 10px; min-height: 20px; }"
                       "QComboBox:hover { background: %4; }"
                       "QComboBox:focus { border: 2px solid %5; padding: 3px 9px; }"
                       "QComboBox::drop-down { border: none; width: 24px; }"
                       "QComboBox::down-arrow { image: none; }"
                       "QComboBox QAbstractItemView { color: %1; background: %2; border: 1px solid %3;"
                       " selection-background-color: %6; selection-color: %1; outline: none; }")
            .arg(Theme::ink().name(QColor::HexArgb), Theme::raised().name(QColor::HexArgb),
                 Theme::strongLine().name(QColor::HexArgb), Theme::hover().name(QColor::HexArgb),
                 Theme::accent().name(QColor::HexArgb), Theme::selection().name(QColor::HexArgb)));
}

} // namespace tolm
