/*
 * Checks which attachment sources are taken from a pasteboard. Local files come first, and image
 * data is looked at only when there are none. Most tests fill a FakePasteboard with URLs and typed
 * items, while the last one goes through the QMimeData adapter to show that real drops follow the
 * same rules.
 */
#include "TolmMac/Chat/ChatAttachmentPasteboard.h"

#include "Platform/MimeDataPasteboard.h"
#include "testsupport/Platform/FakePasteboard.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using tolm::FakePasteboard;
using tolm::TolmChatAttachmentSource;
namespace ChatAttachmentPasteboard = tolm::ChatAttachmentPasteboard;

TEST(ChatAttachmentPasteboard, AtMostFourFilesAreTaken) {
    FakePasteboard pasteboard;
    for (int index = 0; index < 5; ++index) {
        pasteboard.urlList.append(QUrl::fromLocalFile("/tmp/file" + QString::number(index) + ".txt"));
    }
    // This image must be ignored because files were found. The empty list of reads checked below
    // shows that its data was not even fetched.
    pasteboard.items.append(FakePasteboard::Item{{{"image/png", "png"}}});
    const auto sources = ChatAttachmentPasteboard::sources(pasteboard);
    ASSERT_EQ(sources.size(), 4);
    // Index 3 holds file3, so the first four are kept in order and file4 is dropped.
    EXPECT_EQ(sources.at(3), TolmChatAttachmentSource::file(QUrl::fromLocalFile("/tmp/file3.txt")));
    EXPECT_TRUE(pasteboard.reads.isEmpty());
}

TEST(ChatAttachmentPasteboard, WebLinksAreNotFilesSoImagesAreRead) {
    FakePasteboard pasteboard;
    pasteboard.urlList.append(QUrl("https://example.com/cat.png"));
    // PNG is listed second but still chosen, so the order on the pasteboard does not decide.
    pasteboard.items.append(FakePasteboard::Item{{{"image/tiff", "tiff"}, {"image/png", "png"}}});
    const auto sources = ChatAttachmentPasteboard::sources(pasteboard);
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources.at(0), TolmChatAttachmentSource::image("png"));
}

TEST(ChatAttachmentPasteboard, EachItemGivesItsBestImageWithData) {
    FakePasteboard pasteboard;
    // An item without an image gives no source, yet it still uses up one of the four places.
    pasteboard.items.append(FakePasteboard::Item{{{"text/plain", "words"}}});
    // The preferred PNG is empty, so the next type that has data is used.
    pasteboard.items.append(FakePasteboard::Item{{{"image/png", ""}, {"image/bmp", "bmp"}}});
    pasteboard.items.append(
        FakePasteboard::Item{{{"image/x-portable-pixmap", "ppm"}, {"image/jpeg", "jpeg"}}});
    pasteboard.items.append(FakePasteboard::Item{{{"image/gif", "gif"}}});
    // The limit counts items looked at, not images found. Only three images came from the first
    // four items, and this fifth one is still left out.
    pasteboard.items.append(FakePasteboard::Item{{{"image/png", "fifth"}}});
    const auto sources = ChatAttachmentPasteboard::sources(pasteboard);
    EXPECT_EQ(sources, (QList<TolmChatAttachmentSource>{TolmChatAttachmentSource::image("bmp"),
                                                        TolmChatAttachmentSource::image("jpeg"),
                                                        TolmChatAttachmentSource::image("gif")}));
}

TEST(ChatAttachmentPasteboard, ImageTypesPreferredFirstThenOthersInOrder) {
    // PNG, JPEG, HEIC and TIFF move to the front in that order. BMP and the pixmap follow in the
    // order they were given, and types that do not start with image/ are dropped.
    EXPECT_EQ(ChatAttachmentPasteboard::imageTypes({"image/bmp", "text/plain", "image/tiff", "image/png",
                                                    "application/x-qt-image", "image/x-portable-pixmap",
                                                    "image/heic", "image/jpeg"}),
              (QStringList{"image/png", "image/jpeg", "image/heic", "image/tiff", "image/bmp",
                           "image/x-portable-pixmap"}));
    EXPECT_TRUE(ChatAttachmentPasteboard::imageTypes({"text/html"}).isEmpty());
}

TEST(ChatAttachmentPasteboard, ReadsDropsAndTheClipboardThroughMimeData) {
    QMimeData files;
    // In a mixed list the web link is skipped and the local file kept.
    files.setUrls({QUrl::fromLocalFile("/tmp/a.pdf"), QUrl("https://example.com/")});
    EXPECT_EQ(
        ChatAttachmentPasteboard::sources(tolm::MimeDataPasteboard(files)),
        (QList<TolmChatAttachmentSource>{TolmChatAttachmentSource::file(QUrl::fromLocalFile("/tmp/a.pdf"))}));

    QMimeData image;
    // Two formats in one QMimeData are two forms of the same picture, so they give one source, not
    // two.
    image.setData("image/tiff", "tiff");
    image.setData("image/png", "png");
    EXPECT_EQ(ChatAttachmentPasteboard::sources(tolm::MimeDataPasteboard(image)),
              (QList<TolmChatAttachmentSource>{TolmChatAttachmentSource::image("png")}));

    EXPECT_TRUE(ChatAttachmentPasteboard::sources(tolm::MimeDataPasteboard(QMimeData())).isEmpty());
}

} // namespace
