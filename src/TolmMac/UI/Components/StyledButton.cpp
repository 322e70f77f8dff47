/*
 * Draws a push button from a ButtonLook that look() works out afresh from the kind, size and
 * current state. Painting, measuring and hit testing all ask look(), so a state change needs
 * little more than a repaint. The font is the exception: it is stored in the widget and set again
 * where the size class changes. Clicking, pressing and keys stay with QAbstractButton, and shape()
 * gives the fill, border, focus ring and click area the same outline.
 */
#include "TolmMac/UI/Components/StyledButton.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/SymbolIcons.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tolm {

namespace {

constexpr double symbolSpacing = 6;

} // namespace

// A quiet button has no large form, so the request for one is dropped here and isLarge() then
// reports false.
StyledButton::StyledButton(ButtonKind kind, bool large, const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_large(kind != ButtonKind::quiet && large) {
    setText(text);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(Fonts::text(look().fontPixelSize, look().weight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::bind(this, [this] { update(); });
}

// Doubles each ampersand for the base class, and text() halves it again: "A & B" is stored as "A
// && B" and read back as "A & B". The base methods are not virtual, so a call through a
// QAbstractButton pointer bypasses both conversions.
void StyledButton::setText(const QString& text) {
    QString markup = text;
    QAbstractButton::setText(markup.replace(QLatin1Char('&'), QLatin1String("&&")));
}

QString StyledButton::text() const {
    QString shown = QAbstractButton::text();
    return shown.replace(QLatin1String("&&"), QLatin1String("&"));
}

void StyledButton::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    // The property mirrors the member and has to change together with it.
    setProperty("symbol", symbol);
    updateGeometry();
    update();
}

void StyledButton::setSmall(bool small) {
    m_small = small;
    // The font has to follow the new look before the layout asks for a size, since sizeHint()
    // measures with font().
    setFont(Fonts::text(look().fontPixelSize, look().weight));
    updateGeometry();
    update();
}

ButtonLook StyledButton::look() const {
    return ButtonLook::of(m_kind, m_large, isEnabled(), isDown(), m_hovering, m_small && !m_large);
}

// Adds up the text, a symbol square as wide as the font's pixel size, a gap if both are present,
// and the padding on both sides. Text 40 wide with a 13-pixel symbol and padding 12 gives 40 + 13
// + 6 + 24 = 83. paintEvent() repeats the content sum, so the two must change together.
QSize StyledButton::sizeHint() const {
    const ButtonLook current = look();
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty()) {
        width += current.fontPixelSize + (text().isEmpty() ? 0 : symbolSpacing);
    }
    width += 2 * current.horizontalPadding;
    const double height = std::max(current.minimumHeight, metrics.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize StyledButton::minimumSizeHint() const {
    return sizeHint();
}

// A radius of 0 or less asks for a capsule, rounded by half the shorter side: 14 for a button of
// 80 by 28.
QPainterPath StyledButton::shape(const QRectF& rect, double cornerRadius) const {
    QPainterPath path;
    const double radius = cornerRadius > 0 ? cornerRadius : std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void StyledButton::paintEvent(QPaintEvent*) {
    const ButtonLook current = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(current.opacity);
    const QRectF bounds = rect();
    if (current.fill.has_value()) {
        QColor fill = Theme::color(*current.fill);
        // Multiplying keeps the theme colour's own transparency: alpha 0.05 at fill opacity 0.5
        // becomes 0.025.
        fill.setAlphaF(fill.alphaF() * float(current.fillOpacity));
        painter.fillPath(shape(bounds, current.cornerRadius), fill);
    }
    if (current.border.has_value()) {
        const QRectF inset = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        QPen pen(Theme::color(*current.border), 1);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        // The border runs half a pixel inside the fill, so its radius shrinks by the same amount
        // to stay parallel, 8 becoming 7.5. A capsule passes 0 on, so that shape() works out the
        // radius from the inset rectangle.
        painter.strokePath(shape(inset, current.cornerRadius > 0 ? current.cornerRadius - 0.5 : 0), pen);
    }
    const QColor foreground = Theme::color(current.foreground);
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    double contentWidth = textWidth;
    if (!m_symbol.isEmpty()) {
        contentWidth += current.fontPixelSize + (text().isEmpty() ? 0 : symbolSpacing);
    }
    // Symbol, gap and text are centred as one block, then laid out from its left edge.
    double x = bounds.center().x() - contentWidth / 2;
    if (!m_symbol.isEmpty()) {
        const double side = current.fontPixelSize;
        SymbolIcons::paint(painter, m_symbol, QRectF(x, bounds.center().y() - side / 2, side, side),
                           foreground, current.weight);
        x += side + symbolSpacing;
    }
    painter.setPen(foreground);
    painter.setFont(font());
    // The spare pixel leaves room for text that comes out slightly wider than measured. Without a
    // mnemonic flag, an ampersand is drawn as it stands.
    painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus() && isEnabled()) {
        QPen ring(Theme::accent(), 2);
        // This replaces the look's opacity, so the ring is equally strong in every look. Its
        // 2-pixel line, centred 1 pixel inside the edge, fills the outermost two pixels.
        painter.setOpacity(0.6);
        painter.strokePath(shape(bounds.adjusted(1, 1, -1, -1), current.cornerRadius), ring);
    }
}

// Clicks in the cut-off corners do not count. The half pixel tests the pixel's centre: in a
// capsule 28 high, position (0, 0) becomes (0.5, 0.5), about 19 from the corner circle's centre
// and so outside its radius of 14.
bool StyledButton::hitButton(const QPoint& position) const {
    return shape(rect(), look().cornerRadius).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void StyledButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void StyledButton::changeEvent(QEvent* event) {
    // look() reads the enabled state while painting, so a repaint is enough to show it.
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QAbstractButton::changeEvent(event);
}

} // namespace tolm
