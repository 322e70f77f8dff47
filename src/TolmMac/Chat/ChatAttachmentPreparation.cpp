/*
 * Checks a file or pasted image step by step and turns it into an attachment. A file is tested for
 * place, kind, extension and size before its bytes are read under a cap; text and PDF bytes then
 * go straight to build, while images join pasted ones in prepareImage. There the content, not the
 * name, decides the type, and the bytes either pass unchanged or are scaled and re-encoded until
 * they fit. Both routes end in build, which validates the result. Nothing is shared between calls
 * but constants and Qt's image allocation limit.
 */
#include "TolmMac/Chat/ChatAttachmentPreparation.h"

#include "TolmCore/Base64.h"
#include "TolmCore/Error.h"
#include "TolmCore/Text.h"
#include "TolmCore/UuidText.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm::ChatAttachmentPreparation {

namespace {

// Has no extension, so prepareImage adds one that matches the type it sends.
const QString pastedImageName = QStringLiteral("Pasted image");
const QString longNameReplacement = QStringLiteral("Attachment");

const QString notStoredHere = QStringLiteral("Choose a file stored on this Mac.");
const QString notAFile = QStringLiteral("Choose a file, not a folder.");
const QString unsupportedExtension = QStringLiteral("Choose an image, PDF, TXT, Markdown, or CSV file.");
const QString imageTooLarge = QStringLiteral("Choose an image under 32 MB.");
const QString pdfTooLarge = QStringLiteral("Choose a PDF under 2 MB.");
const QString textTooLarge = QStringLiteral("Choose a text file under 40 KB.");
const QString imageUnreadable = QStringLiteral("This image could not be read.");
const QString gifTooLarge = QStringLiteral("Choose a GIF under 2 MB and 4,096 pixels per side.");
const QString reencodingTooLarge = QStringLiteral("This image is too large. Choose a smaller image.");
const QString unsupportedContent =
    QStringLiteral("This file is empty, damaged, or uses an unsupported format.");

enum class FileKind { image, document, text };

// What an extension decides: how the bytes are handled, the type they are sent as, the largest
// size in bytes, and the sentence shown when that size is exceeded.
struct ExtensionRow {
    FileKind kind;
    QString mimeType;
    qsizetype limit;
    QString sentence;
};

// Expects the extension in lower case and without its dot. Image rows leave the type empty because
// prepareImage finds it from the content. An unlisted or empty extension gives nullopt, which
// prepareFile turns into an error.
std::optional<ExtensionRow> rowForExtension(const QString& extension) {
    static const QStringList images{"png", "jpg", "jpeg", "webp", "gif", "heic", "heif", "tif", "tiff"};
    if (images.contains(extension)) {
        return ExtensionRow{FileKind::image, {}, maximumImageBytes, imageTooLarge};
    }
    if (extension == u"pdf") {
        return ExtensionRow{FileKind::document, QStringLiteral("application/pdf"), maximumPdfBytes,
                            pdfTooLarge};
    }
    const qsizetype textLimit = TolmChatAttachment::maximumTextBytes;
    if (extension == u"txt") {
        return ExtensionRow{FileKind::text, QStringLiteral("text/plain"), textLimit, textTooLarge};
    }
    if (extension == u"md" || extension == u"markdown") {
        return ExtensionRow{FileKind::text, QStringLiteral("text/markdown"), textLimit, textTooLarge};
    }
    if (extension == u"csv") {
        return ExtensionRow{FileKind::text, QStringLiteral("text/csv"), textLimit, textTooLarge};
    }
    return std::nullopt;
}

void throwIfCancelled(const std::stop_token& cancellation) {
    if (cancellation.stop_requested()) {
        throw Cancelled();
    }
}

// The text after the last dot of a file name; a leading dot starts a name, not an extension.
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// Uses the same dot rule as extensionOf, so "photo.heic" becomes "photo" and ".heic" stays whole.
QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// The name is trimmed before its length is measured in UTF-16 units, and a name that is too long
// is replaced whole, extension included. Whatever isValid rejects is reported with one sentence
// about the content.
TolmChatAttachment build(const QString& name, const QString& mimeType, const QByteArray& bytes) {
    QString shown = Text::trimmedWhitespaceAndNewlines(name);
    if (shown.size() > TolmChatAttachment::maximumNameUnits) {
        shown = longNameReplacement;
    }
    TolmChatAttachment attachment{UuidText::createLowercase(), shown, mimeType, Base64::encode(bytes)};
    if (!attachment.isValid()) {
        throw UserFacingError(unsupportedContent);
    }
    return attachment;
}

// A reader of one image in memory that applies the image's orientation and refuses to allocate without
// bound. Vector formats are not images here.
class ImageSource {
public:
    explicit ImageSource(const QByteArray& bytes)
        : m_bytes(bytes)
        , m_buffer(&m_bytes) {
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        m_reader.setDecideFormatFromContent(true);
        m_reader.setAutoTransform(true);
        // This setting is static in Qt, so it holds for other image readers in the process too,
        // not just this one.
        m_reader.setAllocationLimit(decodeAllocationLimitMegabytes);
    }

    QImageReader& reader() { return m_reader; }

private:
    // The order of these members matters: the reader points to the buffer and the buffer to the
    // bytes. Members are destroyed in reverse, so each pointer outlives its use.
    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
};

// An empty format means that Qt recognised no image in the bytes. SVG has to be refused by name
// here, since its type also starts with "image/" and would pass the later type check.
bool isRasterFormat(const QByteArray& format) {
    return !format.isEmpty() && format != "svg" && format != "svgz";
}

// Gives nullopt when the writer fails, which prepareImage treats like a result that is too large:
// it goes on to the next encoding or size. A quality of -1 means the writer's default.
std::optional<QByteArray> encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        return std::nullopt;
    }
    buffer.close();
    return bytes;
}

// JPEG has no alpha channel, so transparent parts are flattened onto white first. If the canvas
// cannot be allocated, the image is returned as it was.
QImage overWhite(const QImage& image) {
    QImage canvas(image.size(), QImage::Format_RGB888);
    if (canvas.isNull()) {
        return image;
    }
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    painter.end();
    return canvas;
}

// Decodes from the original bytes each time, so a smaller step does not inherit the losses of a
// larger one. With a side of 2048, 6000 by 4000 becomes 2048 by 1365. A 10000 by 1 strip would
// come out 0 high, so expandedTo raises it to 1. A smaller image is not enlarged.
QImage thumbnail(const QByteArray& bytes, const QSize& storedSize, int side) {
    ImageSource source(bytes);
    const QSize bounded = storedSize.width() > side || storedSize.height() > side
                              ? storedSize.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
                              : storedSize;
    source.reader().setScaledSize(bounded);
    QImage image = source.reader().read();
    // A format handler may not honour the requested size, so the decoded image is measured again.
    if (!image.isNull() && (image.width() > side || image.height() > side)) {
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

TolmChatAttachment prepareImage(const QByteArray& bytes, const QString& name,
                                const std::stop_token& cancellation) {
    // A file has already met this limit in prepareFile; for a pasted image this is the first size
    // check.
    if (bytes.size() > maximumImageBytes) {
        throw UserFacingError(imageTooLarge);
    }
    ImageSource source(bytes);
    const QByteArray format = source.reader().format();
    if (!isRasterFormat(format) || !source.reader().canRead()) {
        throw UserFacingError(imageUnreadable);
    }
    // The type comes from the bytes, so a PNG named "photo.jpg" is sent as image/png.
    const QMimeType contentType = QMimeDatabase().mimeTypeForData(bytes);
    if (!contentType.isValid() || !contentType.name().startsWith(u"image/")) {
        throw UserFacingError(imageUnreadable);
    }
    const QString mime = contentType.name();
    // Read from the image header, so the dimensions are known before any full decode.
    const QSize size = source.reader().size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1) {
        throw UserFacingError(imageUnreadable);
    }
    const int longerSide = std::max(size.width(), size.height());

    static const QStringList passThroughTypes{"image/png", "image/jpeg", "image/webp", "image/gif"};
    // Three conditions must hold for the original bytes to be sent: an accepted type, a small
    // enough size and a longer side of at most 4096. A 4000 by 3000 JPEG that fits in bytes
    // passes; one of 5000 by 3000 is re-encoded, starting at 2048 by 1228.
    if (passThroughTypes.contains(mime) && bytes.size() <= TolmChatAttachment::maximumDataBytes &&
        longerSide <= maximumPassThroughSide) {
        QString sentName = name;
        if (extensionOf(name).isEmpty()) {
            const QString suffix = contentType.preferredSuffix();
            sentName += u'.' + (suffix.isEmpty() ? QStringLiteral("png") : suffix);
        }
        return build(sentName, mime, bytes);
    }
    // Re-encoding reads a single frame, which would drop an animation, so a GIF that cannot pass
    // unchanged is refused.
    if (mime == u"image/gif") {
        throw UserFacingError(gifTooLarge);
    }

    const QString stem = withoutExtension(name);
    // Each size tries PNG first, which is lossless, and then JPEG before moving to the next
    // smaller size. The first result that fits is sent, so the order of reencodingSides, largest
    // first, keeps the most detail.
    for (const int side : reencodingSides) {
        throwIfCancelled(cancellation);
        const QImage image = thumbnail(bytes, size, side);
        if (image.isNull()) {
            throw UserFacingError(imageUnreadable);
        }
        // Qt reads "quality" as the compression level for PNG, so PNG keeps the writer's default.
        if (const auto png = encoded(image, "png", -1);
            png && png->size() <= TolmChatAttachment::maximumDataBytes) {
            return build(stem + QStringLiteral(".png"), QStringLiteral("image/png"), *png);
        }
        const QImage opaque = image.hasAlphaChannel() ? overWhite(image) : image;
        if (const auto jpeg = encoded(opaque, "jpeg", jpegQuality);
            jpeg && jpeg->size() <= TolmChatAttachment::maximumDataBytes) {
            return build(stem + QStringLiteral(".jpg"), QStringLiteral("image/jpeg"), *jpeg);
        }
    }
    throw UserFacingError(reencodingTooLarge);
}

// Takes the error code as a value, because later calls may change errno. The two-argument form of
// arg fills both places in one pass, so a file name containing "%2" is left intact.
Error fileError(const QString& name, int code) {
    return Error(QStringLiteral("The file “%1” could not be read (%2).")
                     .arg(name, QString::fromLocal8Bit(std::strerror(code))));
}

// Reads at most `limit` + 1 bytes of a regular file; the descriptor is closed on every way out.
QByteArray readCapped(const QString& path, const QString& name, qsizetype limit) {
    const QByteArray encodedPath = QFile::encodeName(path);
    // Non-blocking, so that a file swapped for a pipe after the check cannot hang the read.
    const int descriptor = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        throw fileError(name, errno);
    }
    // The exceptions below take errno before unwinding runs this destructor, so closing the file
    // cannot replace the error being reported.
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    // Looks at the file that was actually opened; the path may name another one since prepareFile
    // checked it.
    if (::fstat(descriptor, &status) != 0) {
        throw fileError(name, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw UserFacingError(notAFile);
    }
    // The extra byte tells a file of exactly the limit from a larger one without reading the rest.
    // For a limit of 2,000,000, a result of 2,000,001 bytes means too large.
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < bytes.size()) {
        const ssize_t count = ::read(descriptor, bytes.data() + total, size_t(bytes.size() - total));
        // One read may return fewer bytes than asked, so the loop goes on until the end of the
        // file (0) or a full buffer. A read interrupted by a signal is repeated.
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw fileError(name, errno);
        }
        if (count == 0) {
            break;
        }
        total += count;
    }
    bytes.truncate(total);
    return bytes;
}

TolmChatAttachment prepareFile(const QUrl& url, const std::stop_token& cancellation) {
    if (!url.isLocalFile()) {
        throw UserFacingError(notStoredHere);
    }
    const QString path = url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    struct stat status {};
    // Follows symbolic links, so a link to a regular file is accepted and a link to a folder is
    // refused.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        throw fileError(name, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw UserFacingError(notAFile);
    }
    // Lower-casing lets "Report.PDF" match the "pdf" row.
    const auto row = rowForExtension(extensionOf(name).toLower());
    if (!row) {
        throw UserFacingError(unsupportedExtension);
    }
    // Refuses a large file before any of it is read. The same test after readCapped catches a file
    // that grew in between.
    if (status.st_size > row->limit) {
        throw UserFacingError(row->sentence);
    }
    const QByteArray bytes = readCapped(path, name, row->limit);
    if (bytes.size() > row->limit) {
        throw UserFacingError(row->sentence);
    }
    if (row->kind == FileKind::image) {
        return prepareImage(bytes, name, cancellation);
    }
    return build(name, row->mimeType, bytes);
}

} // namespace

TolmChatAttachment prepare(const TolmChatAttachmentSource& source, std::stop_token cancellation) {
    throwIfCancelled(cancellation);
    if (source.kind == TolmChatAttachmentSource::Kind::image) {
        return prepareImage(source.bytes, pastedImageName, cancellation);
    }
    return prepareFile(source.url, cancellation);
}

// Keep this in step with rowForExtension: a type added here alone would be offered and then
// refused by its extension.
QStringList supportedTypes() {
    return {QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),      QStringLiteral("image/gif"),
            QStringLiteral("image/webp"), QStringLiteral("image/heic"),      QStringLiteral("image/heif"),
            QStringLiteral("image/tiff"), QStringLiteral("application/pdf"), QStringLiteral("text/plain"),
            QStringLiteral("text/csv"),   QStringLiteral("text/markdown")};
}

} // namespace tolm::ChatAttachmentPreparation
