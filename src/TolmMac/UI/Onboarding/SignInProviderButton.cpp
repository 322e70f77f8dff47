/*
 * Paints a sign-in button with the provider's mark at the left and the title centred on the whole
 * button. One provider gets a filled style and the other a raised surface with a border, while
 * shape, spacing and focus ring are shared. Colours are looked up on each paint, so a change of
 * theme needs no more than a repaint.
 */
#include "TolmMac/UI/Onboarding/SignInProviderButton.h"

#include "TolmMac/UI/Components/AdaptiveColor.h"
#include "TolmMac/UI/Components/FocusRing.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/ProviderArtwork.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tolm {

namespace {

constexpr double padding = 16;
constexpr double buttonHeight = 46;
constexpr double markSide = 20;
constexpr double radius = 10;
constexpr AdaptiveColor appleFill(0x1D1D1F, 1, 0xF5F5F7, 1);

} // namespace

SignInProviderButton::SignInProviderButton(OAuthProvider provider, QWidget* parent)
    : QAbstractButton(parent)
    , m_provider(provider) {
    setText(title(provider));
    setAccessibleName(text());
    setFont(Fonts::text(14, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Theme::bind(this, [this] { update(); });
}

// Any provider other than apple gets the Google wording, and the painting divides them in the same
// way.
QString SignInProviderButton::title(OAuthProvider provider) {
    return provider == OAuthProvider::apple ? QStringLiteral("Continue with Apple")
                                            : QStringLiteral("Continue with Google");
}

QSize SignInProviderButton::sizeHint() const {
    // The mark's room is counted twice, once for each side, because the title is centred on the
    // button. Each side takes 16 + 20 + 12 = 48, so a title 150 wide asks for 96 + 150 = 246.
    return QSize(int(padding * 2 + markSide * 2 + 24 + QFontMetricsF(font()).horizontalAdvance(text())),
                 int(buttonHeight));
}

// Being disabled shows only as the half opacity set while painting, so the change has to bring a
// repaint.
void SignInProviderButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

void SignInProviderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    const bool apple = m_provider == OAuthProvider::apple;
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    QColor fill = apple ? appleFill.resolved() : Theme::raised();
    if (isDown()) {
        fill = Theme::appearance() == Appearance::dark ? fill.darker(115) : fill.darker(108);
    }
    painter.fillPath(shape, fill);
    if (!apple) {
        QPainterPath border;
        border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.strokePath(border, QPen(Theme::strongLine(), 1));
    }
    const QRectF mark(padding, bounds.center().y() - markSide / 2, markSide, markSide);
    const QColor foreground = apple ? Theme::onPrimary() : Theme::ink();
    if (apple) {
        SymbolIcons::paint(painter, QStringLiteral("apple.logo"), mark.adjusted(0.5, 0, -0.5, -1), foreground,
                           QFont::Medium);
    } else {
        const QImage& logo = ProviderArtwork::google();
        // Without a logo image the mark is left out and the title keeps its place.
        if (!logo.isNull()) {
            // The logo keeps its proportions inside the square: one of 40 by 20 becomes 20 by 10
            // and is centred on the mark.
            const QSizeF fitted = QSizeF(logo.size()).scaled(mark.size(), Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(mark.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted),
                              logo);
        }
    }
    painter.setPen(foreground);
    painter.setFont(font());
    // The same 48 is left free on both sides. On a button 300 wide the title's area runs from 48
    // to 252, centred on 150.
    const QRectF title(mark.right() + 12, 0, bounds.width() - 2 * (padding + markSide + 12), bounds.height());
    painter.drawText(title, Qt::AlignCenter, text());
    if (hasFocus()) {
        // The half opacity of a disabled button would otherwise carry over to the ring.
        painter.setOpacity(1);
        FocusRing::paint(painter, bounds.adjusted(1, 1, -1, -1), radius - 1);
    }
}

} // namespace tolm
