/*
 * Runs ChatAttachmentPreparation::prepare on files and pasted images, and checks the name, type
 * and Base64 data of the attachment or the way it refuses. The helpers make pictures of a chosen
 * size and compressibility, and the fixture writes them to a temporary folder. Content that fits
 * must come back byte for byte, while re-encoded pictures are decoded again and judged by size,
 * colour and type. Refusals the user can act on arrive as UserFacingError, while a missing file
 * and a cancellation are thrown as other types.
 */
#include "TolmMac/Chat/ChatAttachmentPreparation.h"

#include "TolmCore/Base64.h"
#include "TolmCore/UuidText.h"
#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/TemporaryFolder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using tolm::TolmChatAttachment;
using tolm::TolmChatAttachmentSource;
using tolm::UserFacingError;
namespace Preparation = tolm::ChatAttachmentPreparation;

// A quality of -1 leaves the choice to Qt's default for the format.
QByteArray encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // A missing image plugin or a failed write shows up here with Qt's own reason, rather than
    // later as a puzzling preparation error.
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// Pixels that compress badly: `spread` bounds each channel's random part.
QImage noise(int width, int height, int spread, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    // The fixed seed gives the same pixels on each run, so the encoded sizes that the tests depend
    // on stay stable.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        // The cast holds only for formats with 32 bits per pixel, which both formats passed in
        // this file have.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The base runs from 0 to 127. With a spread of 48 a channel reaches at most 174, and
            // a gradient stays visible under the noise. With 256 the sum can pass 255, and qRgb
            // keeps its low eight bits, which leaves pure noise.
            const int base = (x + y) % 128;
            line[x] = qRgb(base + int(random.bounded(spread)), base + int(random.bounded(spread)),
                           base + int(random.bounded(spread)));
        }
    }
    return image;
}

QImage plain(int width, int height, QColor colour = Qt::darkCyan) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray decoded(const TolmChatAttachment& attachment) {
    return *tolm::Base64::decodeStrict(attachment.data);
}

// No format is passed, so Qt detects it from the bytes, and the same helper serves PNG and JPEG
// results.
QImage imageOf(const TolmChatAttachment& attachment) {
    return QImage::fromData(decoded(attachment));
}

// Returns nothing when preparation succeeds, which never equals an expected sentence. Only
// UserFacingError is caught, so an exception of an unrelated type escapes and fails the test.
std::optional<QString> failure(const TolmChatAttachmentSource& source) {
    try {
        Preparation::prepare(source);
    } catch (const UserFacingError& error) {
        return error.message();
    }
    return std::nullopt;
}

// A one-pixel GIF, written by hand since Qt has no GIF writer.
const QByteArray tinyGif =
    QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c000000000100"
                        "01000002024401003b");

class PreparedFile : public ::testing::Test {
protected:
    TolmChatAttachmentSource file(const QString& name, const QByteArray& bytes) const {
        return TolmChatAttachmentSource::file(QUrl::fromLocalFile(m_folder.write(name, bytes)));
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own folder
    // and file names cannot clash between tests.
    tolm::testing::TemporaryFolder m_folder;
};

TEST_F(PreparedFile, SmallPngIsSentUnchangedUnderItsOwnName) {
    // 600 x 480 pixels with three random channels are 864,000 bytes that barely compress. The file
    // is therefore sizeable but still under the 2 MB limit, and must not be touched.
    const QByteArray png = encode(noise(600, 480, 256), "png");
    ASSERT_GT(png.size(), 500'000);
    const TolmChatAttachment attachment = Preparation::prepare(file("holiday.png", png));
    EXPECT_EQ(attachment.name, "holiday.png");
    EXPECT_EQ(attachment.mimeType, "image/png");
    EXPECT_EQ(decoded(attachment), png);
    EXPECT_TRUE(tolm::UuidText::isValid(attachment.id));
    EXPECT_EQ(attachment.id, attachment.id.toLower());
    EXPECT_TRUE(attachment.isValid());
}

TEST_F(PreparedFile, FittingImageKeepsItsTypeEvenUnderAnotherExtension) {
    // The type is taken from the content, not from the extension, and the name is left as it was
    // even though the two disagree.
    const QByteArray jpeg = encode(plain(300, 200), "jpeg", 90);
    const TolmChatAttachment attachment = Preparation::prepare(file("scan.png", jpeg));
    EXPECT_EQ(attachment.name, "scan.png");
    EXPECT_EQ(attachment.mimeType, "image/jpeg");
    EXPECT_EQ(decoded(attachment), jpeg);
}

TEST_F(PreparedFile, LargePhotoIsReencodedWithinTheLimit) {
    const QByteArray jpeg = encode(noise(4000, 3000, 48), "jpeg", 95);
    // Guards the premise: if the source already fitted, nothing would need re-encoding and the
    // checks below would prove little.
    ASSERT_GT(jpeg.size(), 2'000'000);
    const TolmChatAttachment attachment = Preparation::prepare(file("photo.jpeg", jpeg));
    ASSERT_TRUE(attachment.isValid());
    EXPECT_LE(decoded(attachment).size(), 2'000'000);
    const QImage image = imageOf(attachment);
    EXPECT_LE(std::max(image.width(), image.height()), 2048);
    // The tolerance leaves room for rounding a side to whole pixels.
    EXPECT_NEAR(double(image.width()) / image.height(), 4.0 / 3.0, 0.01);
    // Either format is accepted, as long as the extension follows it. Note that .jpeg becomes .jpg
    // when the picture is re-encoded as JPEG.
    if (attachment.mimeType == "image/png") {
        EXPECT_EQ(attachment.name, "photo.png");
    } else {
        EXPECT_EQ(attachment.mimeType, "image/jpeg");
        EXPECT_EQ(attachment.name, "photo.jpg");
    }
}

TEST_F(PreparedFile, ImageWiderThanTheLimitIsReencodedAsPngWhenThatFits) {
    // A flat colour takes few bytes, so only the width forces the change. The scale is 2048 / 5000
    // = 0.4096, which turns the height of 50 into 20.48 and then 20.
    const TolmChatAttachment attachment =
        Preparation::prepare(file("banner.png", encode(plain(5000, 50), "png")));
    EXPECT_EQ(attachment.name, "banner.png");
    EXPECT_EQ(attachment.mimeType, "image/png");
    EXPECT_EQ(imageOf(attachment).size(), QSize(2048, 20));
}

TEST_F(PreparedFile, TiffIsAlwaysReencoded) {
    // At 40 x 30 the picture is far below the limits, so it is the type alone that causes
    // re-encoding. The capital extension is replaced like any other.
    const QByteArray tiff = encode(plain(40, 30), "tiff");
    const TolmChatAttachment attachment = Preparation::prepare(file("Scan.TIFF", tiff));
    EXPECT_EQ(attachment.name, "Scan.png");
    EXPECT_EQ(attachment.mimeType, "image/png");
    EXPECT_EQ(imageOf(attachment).size(), QSize(40, 30));
}

TEST_F(PreparedFile, OrientationIsAppliedWhenReencoding) {
    // A TIFF stored 40 wide and 30 high whose orientation tag turns it a quarter.
    QImage stored = plain(40, 30);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // encode() has no way to set this tag, which is why the writer is built by hand. If the tag
    // were lost on re-encoding, the result would stay 40 x 30.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(stored));
    const TolmChatAttachment attachment = Preparation::prepare(file("turned.tif", bytes));
    EXPECT_EQ(imageOf(attachment).size(), QSize(30, 40));
}

TEST_F(PreparedFile, TransparencyTurnsWhiteWhenOnlyJpegFits) {
    // The right half stays opaque noise, which is too much for a PNG under 2 MB even after scaling
    // down, so JPEG, which has no transparency, is the only way left.
    QImage image = noise(2400, 2400, 256, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width() / 2; ++x) {
            // The clear pixels are black underneath. Merely dropping the alpha channel would give
            // a black corner, so a white one proves that the picture was laid on white.
            line[x] = qRgba(0, 0, 0, 0);
        }
    }
    const TolmChatAttachment attachment =
        Preparation::prepare(file("sticker.png", encode(image, "png", 100)));
    ASSERT_EQ(attachment.mimeType, "image/jpeg");
    EXPECT_EQ(attachment.name, "sticker.jpg");
    const QImage result = imageOf(attachment);
    const QColor corner = result.pixelColor(5, 5);
    // JPEG is lossy, so nearly white is enough.
    EXPECT_GT(corner.red(), 245);
    EXPECT_GT(corner.green(), 245);
    EXPECT_GT(corner.blue(), 245);
}

TEST_F(PreparedFile, GifsAreNeverReencoded) {
    EXPECT_EQ(Preparation::prepare(file("wave.gif", tinyGif)).mimeType, "image/gif");
    // Zeros after the valid GIF bring it to exactly 3,000,000 bytes. Another kind of image of that
    // size would be shrunk, but a GIF is refused instead.
    QByteArray padded = tinyGif;
    padded.append(3'000'000 - padded.size(), '\0');
    EXPECT_EQ(failure(file("big.gif", padded)), "Choose a GIF under 2 MB and 4,096 pixels per side.");
}

TEST_F(PreparedFile, UnreadableImages) {
    // The header names the HEIC brand, but no picture follows. The length 12 is given because the
    // text starts with zero bytes, and the literal is split because the f of ftyp would otherwise
    // be read as part of the hex escape.
    EXPECT_EQ(failure(file("photo.heic", QByteArray("\0\0\0\x18"
                                                    "ftypheic",
                                                    12) +
                                             QByteArray(64, 'x'))),
              "This image could not be read.");
    EXPECT_EQ(failure(file("photo.png", "not an image at all")), "This image could not be read.");
    // An SVG is refused even when its name claims PNG.
    EXPECT_EQ(
        failure(file("drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>")),
        "This image could not be read.");
}

struct FileRow {
    const char* name;
    QString fileName;
    QByteArray bytes;
    QString mimeType; // empty when preparation fails
    QString sentence; // the failure's sentence
    friend void PrintTo(const FileRow& row, std::ostream* out) { *out << row.name; }
};

class PreparedFileRows : public PreparedFile, public ::testing::WithParamInterface<FileRow> {};

TEST_P(PreparedFileRows, PreparesOrRefuses) {
    const FileRow& row = GetParam();
    const TolmChatAttachmentSource source = file(row.fileName, row.bytes);
    // An empty type marks a row that must be refused, so there is no attachment to compare.
    if (row.mimeType.isEmpty()) {
        EXPECT_EQ(failure(source), row.sentence);
        return;
    }
    const TolmChatAttachment attachment = Preparation::prepare(source);
    EXPECT_EQ(attachment.mimeType, row.mimeType);
    // Each accepted row is text or a PDF, and these are passed on without any change to their
    // bytes.
    EXPECT_EQ(decoded(attachment), row.bytes);
    EXPECT_EQ(attachment.name, row.fileName.size() > 200 ? QString("Attachment") : row.fileName);
}

// The extension picks the kind in any case, and then the content must fit it. Text may have 40,000
// bytes but not 40,001, and must be UTF-8 without zero bytes; the lone E9 byte is Latin-1. The
// large PDF has 5 + 2,000,000 bytes. The oversized image is only the letter x, so its sentence
// shows that size is checked before decoding. The long name has 246 + 4 = 250 characters: over the
// 200 used above, yet short enough for common file systems to store.
INSTANTIATE_TEST_SUITE_P(
    Files, PreparedFileRows,
    ::testing::Values(
        FileRow{"MarkdownInCapitals", "NOTES.MD", "# notes\n", "text/markdown", {}},
        FileRow{"MarkdownLong", "notes.markdown", "text", "text/markdown", {}},
        FileRow{"Csv", "table.csv", "a,b\n1,2\n", "text/csv", {}},
        FileRow{"TextAtTheLimit", "full.txt", QByteArray(40'000, 'a'), "text/plain", {}},
        FileRow{
            "TextOverTheLimit", "over.txt", QByteArray(40'001, 'a'), {}, "Choose a text file under 40 KB."},
        FileRow{"TextWithZeroByte",
                "zero.txt",
                QByteArray("a\0b", 3),
                {},
                "This file is empty, damaged, or uses an unsupported format."},
        FileRow{"TextNotUtf8",
                "latin.txt",
                "caf\xe9",
                {},
                "This file is empty, damaged, or uses an unsupported format."},
        FileRow{
            "EmptyText", "empty.txt", "", {}, "This file is empty, damaged, or uses an unsupported format."},
        FileRow{"Pdf", "paper.pdf", "%PDF-1.7\n...", "application/pdf", {}},
        FileRow{
            "EmptyPdf", "empty.pdf", "", {}, "This file is empty, damaged, or uses an unsupported format."},
        FileRow{"PdfWithoutSignature",
                "fake.pdf",
                "hello",
                {},
                "This file is empty, damaged, or uses an unsupported format."},
        FileRow{"PdfOverTheLimit",
                "huge.pdf",
                "%PDF-" + QByteArray(2'000'000, 'x'),
                {},
                "Choose a PDF under 2 MB."},
        FileRow{
            "ImageOverTheLimit", "huge.png", QByteArray(32'000'001, 'x'), {}, "Choose an image under 32 MB."},
        FileRow{
            "UnknownExtension", "tool.exe", "MZ", {}, "Choose an image, PDF, TXT, Markdown, or CSV file."},
        FileRow{"NoExtension", "README", "text", {}, "Choose an image, PDF, TXT, Markdown, or CSV file."},
        FileRow{
            "DotFileIsNoExtension", ".txt", "text", {}, "Choose an image, PDF, TXT, Markdown, or CSV file."},
        FileRow{"LongNameBecomesAttachment", QString(246, u'n') + ".txt", "text", "text/plain", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreparedFile, NamesAreTrimmed) {
    // The file on disk keeps its leading space; only the attachment's name loses it.
    EXPECT_EQ(Preparation::prepare(file(" spaced.txt", "text")).name, "spaced.txt");
}

TEST_F(PreparedFile, WhatIsNotALocalFileIsRefused) {
    EXPECT_EQ(failure(TolmChatAttachmentSource::file(QUrl("https://example.com/a.txt"))),
              "Choose a file stored on this Mac.");
    // Writing a file inside creates a folder called folder.txt. Its extension would pass for text,
    // so only a check for folders can give this sentence.
    m_folder.write("folder.txt/inside", "x");
    EXPECT_EQ(failure(TolmChatAttachmentSource::file(QUrl::fromLocalFile(m_folder.filePath("folder.txt")))),
              "Choose a file, not a folder.");
}

TEST_F(PreparedFile, MissingFileFailsWithAFileError) {
    const auto source = TolmChatAttachmentSource::file(QUrl::fromLocalFile(m_folder.filePath("gone.txt")));
    // UserFacingError is caught first, so that it cannot reach the Error clause and pass there.
    // FAIL records the failure and returns without throwing, so neither clause catches it.
    try {
        Preparation::prepare(source);
        FAIL() << "a missing file was prepared";
    } catch (const UserFacingError&) {
        FAIL() << "a missing file is a file error, not a choice the user made";
    } catch (const tolm::Error& error) {
        // The user must be able to tell which file is missing.
        EXPECT_TRUE(error.message().contains("gone.txt"));
    }
}

TEST_F(PreparedFile, CancellationStopsBeforeAnyWork) {
    std::stop_source stop;
    // Stop is requested before the call. The file itself is valid, so without the token
    // preparation would succeed and nothing would be thrown.
    stop.request_stop();
    EXPECT_THROW(Preparation::prepare(file("a.txt", "text"), stop.get_token()), tolm::Cancelled);
}

TEST(PastedImage, FittingPngIsNamedPastedImage) {
    const QByteArray png = encode(plain(64, 64), "png");
    // Pasted data brings no file name, so a fixed one is supplied with the extension of the type
    // that is sent.
    const TolmChatAttachment attachment = Preparation::prepare(TolmChatAttachmentSource::image(png));
    EXPECT_EQ(attachment.name, "Pasted image.png");
    EXPECT_EQ(attachment.mimeType, "image/png");
    EXPECT_EQ(decoded(attachment), png);
}

TEST(PastedImage, ReencodedImageIsNamedPastedImage) {
    const TolmChatAttachment attachment =
        Preparation::prepare(TolmChatAttachmentSource::image(encode(plain(64, 64), "tiff")));
    EXPECT_EQ(attachment.name, "Pasted image.png");
}

TEST(PastedImage, EmptyOrHugeDataIsRefused) {
    // Empty data counts as an unreadable image here, whereas an empty text or PDF file gets the
    // sentence about empty or damaged files.
    EXPECT_EQ(failure(TolmChatAttachmentSource::image({})), "This image could not be read.");
    EXPECT_EQ(failure(TolmChatAttachmentSource::image(QByteArray(32'000'001, 'x'))),
              "Choose an image under 32 MB.");
}

} // namespace
