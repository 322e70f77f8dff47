#pragma once

#include "Platform/Pasteboard.h"
#include "TolmMac/Chat/TolmChatAttachmentSource.h"

#include <QList>
#include <QStringList>

// Reads attachment sources from what was pasted or dropped on the chat page.
namespace tolm::ChatAttachmentPasteboard {

inline constexpr int maximumSources = 4;

// Up to four local files, or else up to four pasted images (one per item, its best image type).
QList<TolmChatAttachmentSource> sources(const Pasteboard& pasteboard);

// The image types among `types`, best first: PNG, JPEG, GIF, WebP, HEIC, HEIF and TIFF in that order, then
// every other image type in the given order.
QStringList imageTypes(const QStringList& types);

} // namespace tolm::ChatAttachmentPasteboard
