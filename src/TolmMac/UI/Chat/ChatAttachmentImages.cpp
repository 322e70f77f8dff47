/*
 * Turns the Base64 text of an image attachment into a picture small enough to show. Thumbnail and
 * preview take the same path: check the type and text length, decode the Base64, then read the
 * picture at a reduced size. A failure on the way gives a null image. The asynchronous forms run
 * the same functions on a pool thread.
 */
#include "TolmMac/UI/Chat/ChatAttachmentImages.h"

#include "TolmCore/Base64.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolm::ChatAttachmentImages {

bool isImage(const TolmChatAttachment& attachment) {
    return attachment.mimeType.startsWith(u"image/");
}

std::optional<QByteArray> bytes(const TolmChatAttachment& attachment) {
    return Base64::decodeStrict(attachment.data);
}

qint64 byteCount(const TolmChatAttachment& attachment) {
    const std::optional<QByteArray> decoded = bytes(attachment);
    return decoded ? decoded->size() : 0;
}

QImage decode(const QByteArray& bytes, const QSize& bound) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The content decides the format, whatever MIME type the attachment claims.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMegabytes);
    const QByteArray format = reader.format();
    if (format.isEmpty() || format == "svg" || format == "svgz") {
        return {};
    }
    const QSize stored = reader.size();
    // Checked before any pixels are read. The product is 64-bit because 65536 by 65536 would
    // overflow an int.
    if (!stored.isValid() || stored.isEmpty() || qint64(stored.width()) * stored.height() > maximumPixels) {
        return {};
    }
    // The reader scales before it applies the orientation, so the fit is worked out on the turned
    // size and then turned back. A stored 4000 by 3000 picture with a quarter turn and a bound of
    // 256 is shown at 192 by 256 and read at 256 by 192.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shown = turned ? stored.transposed() : stored;
    QSize target = shown;
    if (shown.width() > bound.width() || shown.height() > bound.height()) {
        // A very flat picture would lose its height: 10000 by 10 fitted into 256 gives 256 by 0,
        // raised to 1.
        target = shown.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    reader.setScaledSize(turned ? target.transposed() : target);
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > bound.width() || image.height() > bound.height())) {
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

namespace {

std::optional<QByteArray> imageBytes(const TolmChatAttachment& attachment) {
    if (!isImage(attachment) || attachment.data.size() > TolmChatAttachment::maximumBase64Characters) {
        return std::nullopt;
    }
    return bytes(attachment);
}

} // namespace

QImage thumbnail(const TolmChatAttachment& attachment) {
    const std::optional<QByteArray> data = imageBytes(attachment);
    return data ? decode(*data, QSize(thumbnailSide, thumbnailSide)) : QImage();
}

QImage preview(const TolmChatAttachment& attachment, qreal devicePixelRatio) {
    const std::optional<QByteArray> data = imageBytes(attachment);
    if (!data) {
        return {};
    }
    // At a ratio of 2 the bound is 1120 by 800 pixels, which the ratio set below brings back to
    // 560 by 400 points.
    QImage image = decode(*data, previewBox * std::max<qreal>(devicePixelRatio, 1));
    image.setDevicePixelRatio(std::max<qreal>(devicePixelRatio, 1));
    return image;
}

QFuture<QImage> thumbnailLater(const TolmChatAttachment& attachment) {
    // The attachment is captured by value, as the caller's may be gone when the task runs.
    return QtConcurrent::run([attachment] { return thumbnail(attachment); });
}

QFuture<QImage> previewLater(const TolmChatAttachment& attachment, qreal devicePixelRatio) {
    return QtConcurrent::run(
        [attachment, devicePixelRatio] { return preview(attachment, devicePixelRatio); });
}

QSizeF previewSize(const QSize& thumbnail) {
    if (thumbnail.width() <= 0 || thumbnail.height() <= 0) {
        return {112, 112};
    }
    // The tighter side decides: 256 by 128 gives a scale of 0.625 and a size of 160 by 80.
    const double scale = std::min(160.0 / thumbnail.width(), 112.0 / thumbnail.height());
    return {thumbnail.width() * scale, thumbnail.height() * scale};
}

} // namespace tolm::ChatAttachmentImages
