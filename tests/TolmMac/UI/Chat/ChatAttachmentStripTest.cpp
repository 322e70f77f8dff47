/*
 * Tests how chat attachments are measured, decoded, shown and dropped, from plain functions up to
 * widgets and events. The first tests call the size text and image helpers with tables of input.
 * The strip tests build widgets from attachments held in memory and wait for thumbnails and
 * previews, which arrive some time after show() or a click. The drop tests give a delegate fake
 * pasteboards and Qt drag events, and the fixture records what its attach callback receives.
 * Attachment contents travel as Base64 text, so a picture for a widget is drawn, saved as PNG and
 * encoded on the spot.
 */
#include "TolmMac/UI/Chat/ChatAttachmentStrip.h"

#include "TolmCore/Base64.h"
#include "TolmMac/UI/Chat/ChatAttachmentChip.h"
#include "TolmMac/UI/Chat/ChatAttachmentDropDelegate.h"
#include "TolmMac/UI/Chat/ChatAttachmentImages.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatImageAttachment.h"
#include "TolmMac/UI/Chat/FileSizeText.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "testsupport/Platform/FakePasteboard.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"
#include "testsupport/UI/RequireChild.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

using tolm::testing::requireChild;

namespace tolm {
namespace {

// Draws a one-colour picture, saves it as PNG in memory and encodes it the way an attachment
// carries its contents. PNG keeps the exact width and height, so a test can work out the thumbnail
// size from the arguments alone.
QString pngData(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0x526F89));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Base64::encode(bytes);
}

TolmChatAttachment attachment(const QString& id, const QString& name, const QString& mimeType,
                              const QString& data) {
    return TolmChatAttachment{id, name, mimeType, data};
}

struct SizeRow {
    qint64 bytes;
    const char* text;
};

TEST(FileSizeTextTest, WritesSizesInDecimalUnits) {
    // Units step by 1000, and rounding comes before the unit is settled. 1499 bytes are 1.499 KB
    // and give 1 KB, while 1500 give 2 KB. 999,499 stays at 999 KB, but 999,500 would round to
    // 1000 KB and so moves up to 1 MB; 999,950,000 becomes 1 GB in the same way. In these rows KB
    // has no decimals, MB has one at most and GB two, with trailing zeros dropped: 1,549,999 gives
    // 1.5 MB.
    const SizeRow rows[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {512, "512 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {15'300, "15 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'500'000, "1.5 MB"},
        {1'549'999, "1.5 MB"},
        {2'000'000, "2 MB"},
        {999'950'000, "1 GB"},
        {1'234'567'890, "1.23 GB"},
    };
    for (const SizeRow& row : rows) {
        EXPECT_EQ(FileSizeText::format(row.bytes), QString::fromUtf8(row.text)) << row.bytes;
    }
}

// The expected count is the decoded length, and 0 stands both for empty data and for data that is
// refused.
struct Base64Row {
    const char* name;
    const char* data;
    qint64 bytes;
};

TEST(ChatAttachmentImagesTest, SizesCountOnlyStrictBase64) {
    // The first row has eight characters with one padding sign, so 8 / 4 * 3 - 1 = 5 bytes. After
    // the empty row, each row breaks a rule of strict Base64, though a lenient decoder might still
    // read a length from it. In "aGVsbG9=" the 9 stands for 61, binary 111101, whose last two bits
    // belong to no byte and must be zero; the 8 of the first row is 60, binary 111100.
    const Base64Row rows[] = {
        {"exact", "aGVsbG8=", 5},
        {"empty", "", 0},
        {"line break inside", "aGVs\nbG8=", 0},
        {"trailing line break", "aGVsbG8=\n", 0},
        {"space", "aGVs bG8=", 0},
        {"missing padding", "aGVsbG8", 0},
        {"too much padding", "aGVsbG8==", 0},
        {"stray bits in the last character", "aGVsbG9=", 0},
        {"URL alphabet", "a-_sbG8=", 0},
    };
    for (const Base64Row& row : rows) {
        const TolmChatAttachment file = attachment(QStringLiteral("1"), QStringLiteral("notes.txt"),
                                                   QStringLiteral("text/plain"), QString::fromUtf8(row.data));
        EXPECT_EQ(ChatAttachmentImages::byteCount(file), row.bytes) << row.name;
    }
}

TEST(ChatAttachmentImagesTest, PreviewSizeFitsTheThumbnailInto160By112) {
    // The shape is kept and the smaller of the two scale factors wins. For 256 by 64 these are 160
    // / 256 = 0.625 and 112 / 64 = 1.75, which gives 160 by 40. For 64 by 64 they are 2.5 and
    // 1.75, so a small thumbnail is enlarged to 112 by 112. A size with no area has no shape to
    // keep and gets the 112 by 112 square.
    const std::pair<QSize, QSizeF> rows[] = {
        {QSize(256, 64), QSizeF(160, 40)},  {QSize(64, 64), QSizeF(112, 112)},
        {QSize(100, 200), QSizeF(56, 112)}, {QSize(), QSizeF(112, 112)},
        {QSize(0, 50), QSizeF(112, 112)},   {QSize(320, 112), QSizeF(160, 56)},
    };
    for (const auto& [thumbnail, shown] : rows) {
        EXPECT_EQ(ChatAttachmentImages::previewSize(thumbnail), shown)
            << thumbnail.width() << "x" << thumbnail.height();
    }
}

TEST(ChatAttachmentImagesTest, ThumbnailsAreReducedNeverEnlargedAndFailQuietly) {
    // Id and name are fixed here, so the type and the data alone decide each result below.
    const auto image = [](const QString& mime, const QString& data) {
        return attachment(QStringLiteral("1"), QStringLiteral("a.png"), mime, data);
    };
    // 1024 by 256 is divided by four, which brings the longer side to 256. The 64 by 64 picture
    // already fits and keeps its size; enlarging for display is left to previewSize.
    EXPECT_EQ(ChatAttachmentImages::thumbnail(image(QStringLiteral("image/png"), pngData(1024, 256))).size(),
              QSize(256, 64));
    EXPECT_EQ(ChatAttachmentImages::thumbnail(image(QStringLiteral("image/png"), pngData(64, 64))).size(),
              QSize(64, 64));
    // Three inputs that give a null image. This text is valid Base64 but decodes to words, "!!" is
    // not Base64 at all, and the last one carries a good PNG under a PDF type, so the type is
    // enough to refuse it.
    EXPECT_TRUE(ChatAttachmentImages::thumbnail(
                    image(QStringLiteral("image/png"), QStringLiteral("bm90IGFuIGltYWdl")))
                    .isNull());
    EXPECT_TRUE(
        ChatAttachmentImages::thumbnail(image(QStringLiteral("image/png"), QStringLiteral("!!"))).isNull());
    EXPECT_TRUE(
        ChatAttachmentImages::thumbnail(image(QStringLiteral("application/pdf"), pngData(8, 8))).isNull());
    // The preview is far larger than a thumbnail and keeps the 4:1 shape: 2000 by 500 comes back
    // as 1120 by 280, both sides times 0.56.
    const QImage preview =
        ChatAttachmentImages::preview(image(QStringLiteral("image/png"), pngData(2000, 500)), 2);
    EXPECT_EQ(preview.size(), QSize(1120, 280));
}

// A bitmap header that claims a picture of the given size, followed by one row of pixels.
QByteArray bitmapClaiming(qint32 width, qint32 height) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian numbers unless told otherwise, while a BMP header is
    // little-endian. writeRawData puts no length in front, so the two letters land at the very
    // start.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    // File size, a reserved zero and the offset of the pixels. The first header takes 14 bytes and
    // the second 40, hence 54. For width 64 the size is 54 + 192 = 246, which counts the one row
    // that is there, whatever height is claimed.
    out << quint32(54 + width * 3) << quint32(0) << quint32(54);
    // The second header opens with its own length of 40 and carries the claimed width and height.
    // One plane of 24 bits per pixel is where the three bytes per pixel come from.
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << quint32(0)
        << quint32(2835) << quint32(2835) << quint32(0) << quint32(0);
    // BMP rows fill a multiple of four bytes. No padding is written here, so width * 3 must
    // already be such a multiple, as 192 and 60,000 are for the two widths in use.
    bytes.append(QByteArray(width * 3, '\x40'));
    return bytes;
}

TEST(ChatAttachmentImagesTest, AnImageThatWouldTakeTooMuchMemoryIsRefused) {
    // The small bitmap shows that the header written by hand can be read, so a malformed header is
    // not what makes the next one fail. 20,000 by 20,000 is 400 million pixels, or 1.2 GB at three
    // bytes each, claimed by an input of about 60 KB.
    EXPECT_FALSE(ChatAttachmentImages::decode(bitmapClaiming(64, 1), QSize(256, 256)).isNull());
    EXPECT_TRUE(ChatAttachmentImages::decode(bitmapClaiming(20000, 20000), QSize(256, 256)).isNull());
}

class ChatAttachmentStripTest : public ::testing::Test {
protected:
    // Runs once, ahead of the suite's first test. Where a name is cut and how wide it is in pixels
    // depend on the font in use, so the fonts have to be there before a widget measures text.
    static void SetUpTestSuite() { Fonts::load(); }
};

TEST_F(ChatAttachmentStripTest, ItemKindsFollowTheExactImagePrefix) {
    // The type must start with image/ in lower case to give a picture. "a" does; "c" holds the
    // same PNG but spells its type in capitals and falls back to a file chip. The data of "d" is
    // not Base64, which still gives a chip, with its size counted as 0 bytes.
    const QList<TolmChatAttachment> attachments{
        attachment(QStringLiteral("a"), QStringLiteral("photo.png"), QStringLiteral("image/png"),
                   pngData(4, 4)),
        attachment(QStringLiteral("b"), QStringLiteral("report.pdf"), QStringLiteral("application/pdf"),
                   QStringLiteral("aGVsbG8=")),
        attachment(QStringLiteral("c"), QStringLiteral("shout.png"), QStringLiteral("IMAGE/PNG"),
                   pngData(4, 4)),
        attachment(QStringLiteral("d"), QStringLiteral("table.csv"), QStringLiteral("text/csv"),
                   QStringLiteral("!")),
    };
    ChatAttachmentStrip strip(attachments);
    const QList<QWidget*> items = strip.items();
    ASSERT_EQ(items.size(), 4);
    EXPECT_NE(qobject_cast<ChatImageAttachment*>(items.at(0)), nullptr);
    const auto* pdf = qobject_cast<ChatAttachmentChip*>(items.at(1));
    // ASSERT ends the test here, because the lines after it use the pointer and a failed cast
    // leaves it null.
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->symbol(), QStringLiteral("doc.richtext"));
    EXPECT_EQ(pdf->sizeLabel()->text(), QStringLiteral("5 bytes"));
    const auto* shouted = qobject_cast<ChatAttachmentChip*>(items.at(2));
    ASSERT_NE(shouted, nullptr);
    EXPECT_EQ(shouted->symbol(), QStringLiteral("doc.text"));
    const auto* broken = qobject_cast<ChatAttachmentChip*>(items.at(3));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->sizeLabel()->text(), QStringLiteral("Zero KB"));
    // The strip was made without a removal argument. By default the remove buttons are missing
    // from the items altogether, not just hidden, so findChildren comes back empty.
    for (QWidget* item : items) {
        EXPECT_TRUE(
            item->findChildren<QAbstractButton*>(QStringLiteral("chatAttachment.chipRemove")).isEmpty());
        EXPECT_TRUE(
            item->findChildren<QAbstractButton*>(QStringLiteral("chatAttachment.imageRemove")).isEmpty());
    }
    EXPECT_TRUE(ChatAttachmentStrip({}).items().isEmpty());
}

TEST_F(ChatAttachmentStripTest, LongNamesAreCutInTheMiddleAndShownWholeInTheTooltip) {
    const QString name = QStringLiteral("quarterly-report-for-the-board-of-directors-final-version-3.pdf");
    ChatAttachmentChip chip(attachment(QStringLiteral("a"), name, QStringLiteral("application/pdf"), {}),
                            ChatAttachmentRemoval::hidden);
    // The shortened name is checked by its properties and not as an exact string, since the place
    // of the cut depends on the font. Cutting in the middle keeps the extension readable, and the
    // text may take up to 155 pixels.
    EXPECT_NE(chip.nameLabel()->text(), name);
    EXPECT_TRUE(chip.nameLabel()->text().contains(QStringLiteral("…")));
    EXPECT_TRUE(chip.nameLabel()->text().endsWith(QStringLiteral("3.pdf")));
    EXPECT_LE(chip.nameLabel()->fontMetrics().horizontalAdvance(chip.nameLabel()->text()), 155);
    EXPECT_EQ(chip.toolTip(), name);
}

TEST_F(ChatAttachmentStripTest, RemoveButtonsReportTheAttachmentId) {
    ChatAttachmentStrip strip(
        {attachment(QStringLiteral("img"), QStringLiteral("cat.png"), QStringLiteral("image/png"),
                    pngData(8, 8)),
         attachment(QStringLiteral("doc"), QStringLiteral("notes.txt"), QStringLiteral("text/plain"), {})},
        ChatAttachmentRemoval::offered);
    // Collects the ids in the order of the clicks. click() also works on a button that is not on
    // screen, so the strip needs no show() and the image's button needs no hover.
    QStringList removed;
    QObject::connect(&strip, &ChatAttachmentStrip::removeRequested,
                     [&removed](const QString& id) { removed.append(id); });
    auto* imageRemove = strip.findChild<QAbstractButton*>(QStringLiteral("chatAttachment.imageRemove"));
    auto* chipRemove = strip.findChild<QAbstractButton*>(QStringLiteral("chatAttachment.chipRemove"));
    ASSERT_NE(imageRemove, nullptr);
    ASSERT_NE(chipRemove, nullptr);
    EXPECT_EQ(imageRemove->accessibleName(), QStringLiteral("Remove cat.png"));
    EXPECT_EQ(imageRemove->toolTip(), QStringLiteral("Remove image"));
    EXPECT_EQ(chipRemove->accessibleName(), QStringLiteral("Remove notes.txt"));
    EXPECT_EQ(chipRemove->toolTip(), QStringLiteral("Remove attachment"));
    imageRemove->click();
    chipRemove->click();
    EXPECT_EQ(removed, (QStringList{QStringLiteral("img"), QStringLiteral("doc")}));
}

TEST_F(ChatAttachmentStripTest, ThumbnailArrivesOffTheGuiThreadAndSizesTheItem) {
    ChatImageAttachment image(attachment(QStringLiteral("a"), QStringLiteral("wide.png"),
                                         QStringLiteral("image/png"), pngData(512, 128)),
                              ChatAttachmentRemoval::hidden);
    // Until its thumbnail arrives the item is a 112 by 112 square, the same size previewSize gives
    // when there is no thumbnail. 512 by 128 is then reduced to a thumbnail of 256 by 64 and shown
    // at 160 by 40, so the item changes size while it is on screen.
    EXPECT_EQ(image.size(), QSize(112, 112));
    EXPECT_EQ(image.thumbnailButton()->accessibleName(), QStringLiteral("Preview wide.png"));
    image.show();
    ASSERT_TRUE(testing::waitUntil([&] { return !image.thumbnail().isNull(); }));
    EXPECT_EQ(image.thumbnail().size(), QSize(256, 64));
    EXPECT_EQ(image.size(), QSize(160, 40));

    // AAAA is valid Base64 for three zero bytes, which are no picture. The thumbnail stays null
    // after a failure, so waiting for it could not succeed; thumbnailChanged is emitted for a
    // failed load too and marks its end. It is connected before show() so that it cannot be
    // missed.
    ChatImageAttachment broken(attachment(QStringLiteral("b"), QStringLiteral("x.png"),
                                          QStringLiteral("image/png"), QStringLiteral("AAAA")),
                               ChatAttachmentRemoval::hidden);
    bool done = false;
    QObject::connect(&broken, &ChatImageAttachment::thumbnailChanged, [&done] { done = true; });
    broken.show();
    ASSERT_TRUE(testing::waitUntil([&] { return done; }));
    EXPECT_TRUE(broken.thumbnail().isNull());
    EXPECT_EQ(broken.size(), QSize(112, 112));
}

TEST_F(ChatAttachmentStripTest, ImageRemoveButtonShowsOnHoverOrFocus) {
    QWidget window;
    auto* image = new ChatImageAttachment(attachment(QStringLiteral("a"), QStringLiteral("cat.png"),
                                                     QStringLiteral("image/png"), pngData(8, 8)),
                                          ChatAttachmentRemoval::offered, &window);
    window.show();
    EXPECT_FALSE(image->removeShown());
    // Enter and leave are sent by hand, so the test need not move the real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(image, &enter);
    EXPECT_TRUE(image->removeShown());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(image, &leave);
    EXPECT_FALSE(image->removeShown());
    // A widget gets the focus only in the active window, so the window is activated first. The
    // pointer has left by now and focus alone must bring the button up, or keyboard users would
    // tab to something they cannot see.
    QApplication::setActiveWindow(&window);
    image->removeButton()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(image->removeShown());
}

TEST_F(ChatAttachmentStripTest, ClickingAThumbnailOpensThePreviewAndClosingItEndsPreviewing) {
    ChatImageAttachment image(attachment(QStringLiteral("a"), QStringLiteral("tall.png"),
                                         QStringLiteral("image/png"), pngData(300, 900)),
                              ChatAttachmentRemoval::hidden);
    image.show();
    image.thumbnailButton()->click();
    // The flag is on right after the click, while the preview window may still be on its way. Code
    // that needs the window has to wait for the pointer, not for the flag.
    EXPECT_TRUE(image.previewing());
    ASSERT_TRUE(testing::waitUntil([&] { return image.preview() != nullptr; }));
    EXPECT_EQ(requireChild<QLabel>(image.preview(), QStringLiteral("chatAttachment.previewName"))->text(),
              QStringLiteral("tall.png"));
    image.preview()->close();
    EXPECT_FALSE(image.previewing());

    ChatImageAttachment broken(attachment(QStringLiteral("b"), QStringLiteral("x.png"),
                                          QStringLiteral("image/png"), QStringLiteral("AAAA")),
                               ChatAttachmentRemoval::hidden);
    broken.show();
    // With nothing to show, previewing ends by itself and no preview is left to close.
    broken.thumbnailButton()->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !broken.previewing(); }));
    EXPECT_EQ(broken.preview(), nullptr);
}

TEST_F(ChatAttachmentStripTest, NewListsKeepTheWidgetsOfUnchangedAttachments) {
    const TolmChatAttachment first =
        attachment(QStringLiteral("a"), QStringLiteral("a.txt"), QStringLiteral("text/plain"), {});
    const TolmChatAttachment second =
        attachment(QStringLiteral("b"), QStringLiteral("b.txt"), QStringLiteral("text/plain"), {});
    ChatAttachmentStrip strip({first});
    // Compared by address later: the very same widget must survive and move from index 0 to 1,
    // because the new list puts "b" in front. A rebuilt widget would lose state such as its focus.
    QWidget* kept = strip.items().first();
    strip.setAttachments({second, first});
    ASSERT_EQ(strip.items().size(), 2);
    EXPECT_EQ(strip.items().at(1), kept);
}

TEST_F(ChatAttachmentStripTest, EveryControlIsNamedAndTabVisitsEachOnce) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Gives the walk a known start just ahead of the strip. The layout hands both widgets to the
    // window, which deletes them.
    auto* start = new QLineEdit;
    layout->addWidget(start);
    layout->addWidget(new ChatAttachmentStrip(
        {attachment(QStringLiteral("a"), QStringLiteral("cat.png"), QStringLiteral("image/png"),
                    pngData(8, 8)),
         attachment(QStringLiteral("b"), QStringLiteral("notes.txt"), QStringLiteral("text/plain"), {})},
        ChatAttachmentRemoval::offered));
    window.show();
    QApplication::setActiveWindow(&window);
    start->setFocus();
    QStringList visited;
    // Three steps for three controls: preview and remove on the image, then remove on the chip.
    // The focus is read again after each Tab because the next key must go to the widget that has
    // it now. The name comes from the accessibility interface, which is where a screen reader gets
    // it.
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        const QString name = QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << focused->objectName().toStdString();
        visited.append(name);
    }
    EXPECT_EQ(visited, (QStringList{QStringLiteral("Preview cat.png"), QStringLiteral("Remove cat.png"),
                                    QStringLiteral("Remove notes.txt")}));
}

// Holds a drop delegate wired to two callbacks that the tests steer: canDrop is the answer to
// whether the chat can attach, and attachResult is what an attach call returns. Attach calls are
// recorded, so a test can check what was handed on and also that nothing was.
class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = folder.path() + QStringLiteral("/notes.txt");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello");
        file.close();
        regularFile = QUrl::fromLocalFile(path);
        pipe = QUrl::fromLocalFile(folder.path() + QStringLiteral("/pipe"));
        // A named pipe exists and has a local path, yet is no regular file. When an ASSERT in
        // SetUp fails, GoogleTest skips the test body, so no test runs with only some of its
        // files.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe.toLocalFile()).constData(), 0600), 0);
    }

    static FakePasteboard withUrls(QList<QUrl> urls) {
        FakePasteboard pasteboard;
        pasteboard.urlList = std::move(urls);
        return pasteboard;
    }
    static FakePasteboard withItem(const QString& type) {
        FakePasteboard pasteboard;
        // One item in one format. The bytes are no real picture, so a drop accepted with them is
        // accepted for its type alone.
        pasteboard.items.append({{{type, QByteArray("bytes")}}});
        return pasteboard;
    }

    testing::TemporaryFolder folder;
    QUrl regularFile;
    QUrl pipe;
    bool canDrop = true;
    QList<QList<QUrl>> attached;
    bool attachResult = true;
    QList<bool> targetedWhileAttaching;
    // Declared last and so destroyed first, while the members its callbacks reach through this
    // still exist. The second callback asks the delegate for its mark in the middle of the call,
    // which lets a test see whether the mark was cleared before attaching began.
    ChatAttachmentDropDelegate delegate{[this] { return canDrop; },
                                        [this](const Pasteboard& pasteboard) {
                                            attached.append(pasteboard.urls());
                                            targetedWhileAttaching.append(delegate.targeted());
                                            return attachResult;
                                        }};
};

TEST_F(DropTest, AcceptsLocalRegularFilesAndImagesOnlyWhileTheChatCanAttach) {
    struct Row {
        const char* name;
        FakePasteboard pasteboard;
        bool acceptable;
    };
    // /dev/null exists but is a device, gone.txt is not created, and the web address names no
    // local file. One usable file is enough: a folder beside it does not spoil the drop.
    const Row rows[] = {
        {"regular file", withUrls({regularFile}), true},
        {"folder", withUrls({QUrl::fromLocalFile(folder.path())}), false},
        {"pipe", withUrls({pipe}), false},
        {"device", withUrls({QUrl::fromLocalFile(QStringLiteral("/dev/null"))}), false},
        {"missing file", withUrls({QUrl::fromLocalFile(folder.path() + QStringLiteral("/gone.txt"))}), false},
        {"web address", withUrls({QUrl(QStringLiteral("https://tolm.app/a.png"))}), false},
        {"folder beside a file", withUrls({QUrl::fromLocalFile(folder.path()), regularFile}), true},
        {"png image", withItem(QStringLiteral("image/png")), true},
        {"plain text only", withItem(QStringLiteral("text/plain")), false},
        {"nothing", FakePasteboard(), false},
    };
    for (const Row& row : rows) {
        // Each row runs twice, as canDrop = false must turn down even the good rows. validateDrop
        // and dropUpdated have to agree in both passes.
        canDrop = true;
        EXPECT_EQ(delegate.validateDrop(row.pasteboard), row.acceptable) << row.name;
        EXPECT_EQ(delegate.dropUpdated(row.pasteboard), row.acceptable ? Qt::CopyAction : Qt::IgnoreAction)
            << row.name;
        canDrop = false;
        EXPECT_FALSE(delegate.validateDrop(row.pasteboard)) << row.name;
        EXPECT_EQ(delegate.dropUpdated(row.pasteboard), Qt::IgnoreAction) << row.name;
    }
}

TEST_F(DropTest, TheTargetMarkFollowsAcceptableDragsAndClearsBeforeAttaching) {
    // Records the changes of the mark. The text drag adds nothing; then the file enters, leaves,
    // enters again and is dropped, which gives true, false, true, false.
    QList<bool> marks;
    QObject::connect(&delegate, &ChatAttachmentDropDelegate::targetedChanged,
                     [&marks](bool targeted) { marks.append(targeted); });
    delegate.dropEntered(withItem(QStringLiteral("text/plain")));
    EXPECT_FALSE(delegate.targeted());
    delegate.dropEntered(withUrls({regularFile}));
    EXPECT_TRUE(delegate.targeted());
    delegate.dropExited();
    EXPECT_FALSE(delegate.targeted());
    delegate.dropEntered(withUrls({regularFile}));
    // The folder is left out on the way, so the attach callback gets a single list holding just
    // the file.
    EXPECT_TRUE(delegate.performDrop(withUrls({QUrl::fromLocalFile(folder.path()), regularFile})));
    EXPECT_EQ(targetedWhileAttaching, QList<bool>{false});
    EXPECT_FALSE(delegate.targeted());
    EXPECT_EQ(attached, QList<QList<QUrl>>{{regularFile}});
    EXPECT_EQ(marks, (QList<bool>{true, false, true, false}));
    canDrop = false;
    delegate.dropEntered(withUrls({regularFile}));
    EXPECT_FALSE(delegate.targeted());
}

TEST_F(DropTest, ADropIsRefusedWithoutCallingAttachOrFailsWhenAttachTakesNothing) {
    // Both refusals have to come before the attach callback, as the empty record shows. The JPEG
    // passes the check, so attach is called once and its false becomes the result of the drop.
    canDrop = false;
    EXPECT_FALSE(delegate.performDrop(withUrls({regularFile})));
    canDrop = true;
    EXPECT_FALSE(delegate.performDrop(withItem(QStringLiteral("text/plain"))));
    EXPECT_TRUE(attached.isEmpty());
    attachResult = false;
    EXPECT_FALSE(delegate.performDrop(withItem(QStringLiteral("image/jpeg"))));
    EXPECT_EQ(attached.size(), 1);
}

TEST_F(DropTest, DragEventsOnTheAreaReachTheDelegate) {
    QWidget area;
    area.resize(200, 100);
    // Qt delivers drags only to widgets that accept drops, so install() has to switch that on as
    // well as take over the area's events.
    delegate.install(&area);
    EXPECT_TRUE(area.acceptDrops());
    // The drag events keep a pointer to this data without owning it, so it must outlive them.
    QMimeData files;
    files.setUrls({regularFile});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&area, &enter);
    EXPECT_TRUE(delegate.targeted());
    // The source offers both copy and move. Choosing copy means that the source is not told to
    // give up its file.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&area, &leave);
    EXPECT_FALSE(delegate.targeted());
    QApplication::sendEvent(&area, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(attached, QList<QList<QUrl>>{{regularFile}});
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &textEnter);
    EXPECT_FALSE(delegate.targeted());
    QDropEvent refused(QPointF(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &refused);
    // Leaving the drop unaccepted tells the source that nothing was taken. The count of 1 is still
    // the file dropped before.
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(attached.size(), 1);
}

} // namespace
} // namespace tolm
