/*
 * Paints a round picture or, when the image is null, initials on a translucent backing. The
 * setters store the new value and ask for a repaint, and the choice between picture and text is
 * made only while painting. Changing the user also renews the accessible name.
 */
#include "TolmMac/UI/Components/Avatar.h"

#include "TolmMac/UI/Components/ComponentAccessibility.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolm {

Avatar::Avatar(const std::optional<AvatarUser>& user, double size, const QImage& image, QWidget* parent)
    : QWidget(parent)
    , m_user(user)
    , m_size(size)
    , m_image(image) {
    // The widget takes whole pixels while painting keeps the exact size: 22.5 gives a 23 pixel
    // widget with a 22.5 pixel circle, so the circle is not cut off.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    ComponentAccessibility::install();
    setAccessibleName(accessibleText(user));
    Theme::bind(this, [this] { update(); });
}

QString Avatar::initialsText(const std::optional<AvatarUser>& user) {
    if (user.has_value() && !user->initials.isEmpty()) {
        return user->initials;
    }
    // A user whose initials are empty ends up here too.
    return QStringLiteral("T");
}

QString Avatar::accessibleText(const std::optional<AvatarUser>& user) {
    return user.has_value() ? user->displayName : QStringLiteral("Account");
}

void Avatar::setUser(const std::optional<AvatarUser>& user) {
    m_user = user;
    setAccessibleName(accessibleText(user));
    update();
}

void Avatar::setImage(const QImage& image) {
    m_image = image;
    update();
}

void Avatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(0, 0, m_size, m_size);
    QPainterPath circle;
    circle.addEllipse(frame);
    painter.save();
    painter.setClipPath(circle);
    QColor backing = Theme::raised();
    // Scales the theme colour's own alpha instead of replacing it: 0.8 would become 0.52.
    backing.setAlphaF(backing.alphaF() * 0.65f);
    painter.fillPath(circle, backing);
    if (!m_image.isNull()) {
        // Scaled to fill the circle, the overflow cut off evenly.
        const QSizeF filled = QSizeF(m_image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 by 100 image in a 40 pixel circle is scaled to 80 by 40 and starts at x = (40 -
        // 80) / 2 = -20, so the clip removes 20 pixels on each side.
        painter.drawImage(
            QRectF(QPointF((m_size - filled.width()) / 2, (m_size - filled.height()) / 2), filled), m_image);
    } else {
        painter.setPen(Theme::ink());
        painter.setFont(Fonts::rounded(0.38 * m_size, QFont::DemiBold));
        painter.drawText(frame, Qt::AlignCenter, initialsText(m_user));
    }
    // Drops the circular clip before the border is drawn, so that the clip does not cut into its
    // edge.
    painter.restore();
    QPainterPath border;
    // Half of the 0.75 pen width is 0.375, so this inset puts the outer edge of the stroke on the
    // edge of the circle.
    border.addEllipse(frame.adjusted(0.375, 0.375, -0.375, -0.375));
    painter.strokePath(border, QPen(Theme::strongLine(), 0.75));
}

} // namespace tolm
