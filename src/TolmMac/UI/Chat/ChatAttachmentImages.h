#pragma once

#include "TolmCore/TolmChatAttachment.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QSizeF>

#include <optional>

// Pictures of image attachments. Decoding refuses to allocate without bound and reads at a scaled size, and
// the asynchronous forms run away from the GUI thread.
namespace tolm::ChatAttachmentImages {

// The longer side of a thumbnail, in pixels.
inline constexpr int thumbnailSide = 256;
// The box a preview is fitted into, in points.
inline constexpr QSize previewBox{560, 400};
// Decoding an image that needs more than this many megabytes fails.
inline constexpr int allocationLimitMegabytes = 256;
// Pictures of more pixels than this are not decoded at all.
inline constexpr qint64 maximumPixels = 64'000'000;

// Whether the strip shows the attachment as an image: its type starts with "image/", exactly so.
bool isImage(const TolmChatAttachment& attachment);
// The attachment's bytes, decoded strictly from Base64; nothing when the text is not exact Base64.
std::optional<QByteArray> bytes(const TolmChatAttachment& attachment);
// The number of bytes the attachment carries, 0 when its data does not decode.
qint64 byteCount(const TolmChatAttachment& attachment);

// The picture with its orientation applied, reduced so that it fits `bound` pixels (never enlarged); a null
// image when the bytes make no picture or would take too much memory.
QImage decode(const QByteArray& bytes, const QSize& bound);
QImage thumbnail(const TolmChatAttachment& attachment);
// The picture for the preview, at most `previewBox` times the device pixel ratio.
QImage preview(const TolmChatAttachment& attachment, qreal devicePixelRatio);

QFuture<QImage> thumbnailLater(const TolmChatAttachment& attachment);
QFuture<QImage> previewLater(const TolmChatAttachment& attachment, qreal devicePixelRatio);

// The size a thumbnail is shown at: fitted into 160 by 112 points, enlarged as well as reduced; 112 by 112
// without a usable thumbnail.
QSizeF previewSize(const QSize& thumbnail);

} // namespace tolm::ChatAttachmentImages
