/*
 * Paints a fixed-size button whose title and arrow are centred together as one group. The size
 * hint and the painting add up the same widths, so a change to the spacing or the arrow has to
 * reach both.
 */
#include "TolmMac/UI/Onboarding/GetStartedButton.h"

#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolm {

namespace {

constexpr double padding = 22;
constexpr double buttonHeight = 44;
constexpr double spacing = 12;
constexpr double arrowSide = 14;
constexpr double radius = 10;

} // namespace

GetStartedButton::GetStartedButton(QWidget* parent)
    : QAbstractButton(parent) {
    setText(QStringLiteral("Get started"));
    setAccessibleName(text());
    setFont(Fonts::text(14, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::bind(this, [this] { update(); });
}

// The sum is rounded up so that a fractional text width is not cut. A title 80.3 wide gives 44 +
// 80.3 + 12 + 14 = 150.3, hence 151.
QSize GetStartedButton::sizeHint() const {
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    return QSize(int(std::ceil(padding * 2 + textWidth + spacing + arrowSide)), int(buttonHeight));
}

void GetStartedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    QColor fill = Theme::primaryFill();
    if (isDown()) {
        fill = fill.darker(112);
    }
    painter.fillPath(shape, fill);
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // Half the group's width is taken from the centre. At a width of 151 and a title of 80.3 the
    // group is 106.3 wide and starts at 75.5 - 53.15 = 22.35, close to the padding.
    double x = bounds.center().x() - (textWidth + spacing + arrowSide) / 2;
    painter.setPen(Theme::onPrimary());
    painter.setFont(font());
    // The extra unit of width leaves room for rounding between the measured text and the drawn
    // text.
    painter.drawText(QRectF(x, 0, textWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += textWidth + spacing;
    SymbolIcons::paint(painter, QStringLiteral("arrow.right"),
                       QRectF(x, bounds.center().y() - arrowSide / 2, arrowSide, arrowSide),
                       Theme::onPrimary(), QFont::Medium);
    if (hasFocus()) {
        // The ring is inset by 1 and its radius reduced by 1, so its corners run parallel to those
        // of the fill.
        FocusRing::paint(painter, bounds.adjusted(1, 1, -1, -1), radius - 1);
    }
}

} // namespace tolm
