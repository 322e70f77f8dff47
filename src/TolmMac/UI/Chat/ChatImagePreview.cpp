/*
 * Builds a popup for one image: the constructor lays out an elided name over a picture fitted into
 * a fixed box, and painting draws a rounded panel behind them. The fitting happens once, so
 * another image needs another popup. Hiding emits closed(), and closing deletes the object, so a
 * holder needs a pointer that clears itself.
 */
#include "TolmMac/UI/Chat/ChatImagePreview.h"

#include "TolmMac/UI/Chat/ChatAttachmentImages.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolm {

ChatImagePreview::ChatImagePreview(const QString& name, const QImage& image, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("chatAttachment.preview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* title = new ThemedLabel(name, 13, Theme::Name::ink, QFont::Medium);
    title->setObjectName(QStringLiteral("chatAttachment.previewName"));
    title->setMaximumWidth(ChatAttachmentImages::previewBox.width());
    title->setText(
        title->fontMetrics().elidedText(name, Qt::ElideMiddle, ChatAttachmentImages::previewBox.width()));
    column->addWidget(title);
    const QSizeF points = image.deviceIndependentSize();
    // Fitting works in points, so a 2000 by 1000 pixel image at ratio 2 counts as 1000 by 500 and
    // becomes 560 by 280. A smaller image is enlarged to the box.
    m_imageSize = points.scaled(QSizeF(ChatAttachmentImages::previewBox), Qt::KeepAspectRatio).toSize();
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("chatAttachment.previewImage"));
    picture->setAccessibleName(name);
    picture->setFixedSize(m_imageSize);
    // Scaled to device pixels, 1120 by 560 in that case, and then given the ratio so that the
    // label draws it at 560 by 280 points.
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(m_imageSize * image.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(image.devicePixelRatio());
    picture->setPixmap(pixmap);
    column->addWidget(picture);
    Theme::bind(this, [this] { update(); });
}

void ChatImagePreview::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

void ChatImagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // Half a point of inset keeps the one-point stroke inside the widget.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(panel, Theme::raised());
    painter.strokePath(panel, QPen(Theme::strongLine(), 1));
}

} // namespace tolm
