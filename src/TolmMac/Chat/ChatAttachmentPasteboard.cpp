/*
 * Picks attachment sources from a pasteboard in two passes. The first collects local files, and a
 * single one is enough for image data to be ignored. Otherwise the second pass walks the items and
 * asks imageTypes for the order in which to try each item's data.
 */
#include "TolmMac/Chat/ChatAttachmentPasteboard.h"

#include <QMimeDatabase>

namespace tolm::ChatAttachmentPasteboard {

namespace {

const QStringList& preferredImageTypes() {
    static const QStringList types{"image/png",  "image/jpeg", "image/gif", "image/webp",
                                   "image/heic", "image/heif", "image/tiff"};
    return types;
}

// The MIME database resolves an alias to its main name first; a type it does not know is judged by
// its own text.
bool namesImage(const QString& type) {
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    const QString name = mime.isValid() ? mime.name() : type;
    return name.startsWith(u"image/");
}

} // namespace

QList<TolmChatAttachmentSource> sources(const Pasteboard& pasteboard) {
    QList<TolmChatAttachmentSource> files;
    for (const QUrl& url : pasteboard.urls()) {
        if (url.isLocalFile()) {
            files.append(TolmChatAttachmentSource::file(url));
            if (files.size() == maximumSources) {
                break;
            }
        }
    }
    if (!files.isEmpty()) {
        return files;
    }
    QList<TolmChatAttachmentSource> images;
    const int items = std::min(pasteboard.itemCount(), maximumSources);
    for (int item = 0; item < items; ++item) {
        for (const QString& type : imageTypes(pasteboard.types(item))) {
            QByteArray bytes = pasteboard.data(item, type);
            // A type can be listed and still give no bytes, so the next best type of the same item
            // is tried.
            if (!bytes.isEmpty()) {
                images.append(TolmChatAttachmentSource::image(std::move(bytes)));
                break;
            }
        }
    }
    return images;
}

QStringList imageTypes(const QStringList& types) {
    QStringList result;
    for (const QString& preferred : preferredImageTypes()) {
        if (types.contains(preferred)) {
            result.append(preferred);
        }
    }
    for (const QString& type : types) {
        // Skips what the first loop placed, and duplicates: BMP, TIFF, PNG, BMP gives PNG, TIFF,
        // BMP.
        if (!preferredImageTypes().contains(type) && !result.contains(type) && namesImage(type)) {
            result.append(type);
        }
    }
    return result;
}

} // namespace tolm::ChatAttachmentPasteboard
