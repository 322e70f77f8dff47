#include "ChatSheets.h"

#include "GalleryHelpers.h"
#include "TolmCore/Base64.h"
#include "TolmMac/UI/Chat/ChatAttachmentChip.h"
#include "TolmMac/UI/Chat/ChatAttachmentImages.h"
#include "TolmMac/UI/Chat/ChatAttachmentStrip.h"
#include "TolmMac/UI/Chat/ChatImageAttachment.h"
#include "TolmMac/UI/Chat/ChatImagePreview.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "TolmMac/UI/Chat/TolmChatMessageView.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tolm::gallery {

namespace {

TolmChatAttachment file(const QString& id, const QString& name, const QString& mime, const QString& data) {
    return TolmChatAttachment{id, name, mime, data};
}

// The size is that of the decoded data; the Base64 text is about a third longer, so 2300 bytes
// become 3068 characters.
QString textOfSize(int bytes) {
    return Base64::encode(QByteArray(bytes, 'a'));
}

QWidget* fixedWidth(QWidget* widget, int width) {
    widget->setFixedWidth(width);
    return widget;
}

} // namespace

std::unique_ptr<Sheet> chatMessageBodySheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Chat message body"), 1);
    // Details worth keeping in this sample are the nested bullets between items 2 and 3, the
    // change from "2." to "3)", the quote that runs straight into the fence, and a code line too
    // long for the width of 600.
    const QString answer = QStringLiteral(
        "## Why the build breaks\n"
        "The linker runs **before** the resources are generated, so `tolm_pictures` is missing on a clean "
        "checkout. See [the CMake guide](https://cmake.org/cmake/help/latest/) for the ordering rules.\n"
        "\n"
        "1. Add the dependency to the target.\n"
        "2. Regenerate the build folder.\n"
        "   - or delete `build/` by hand\n"
        "   - then configure again\n"
        "3) Build once more.\n"
        "\n"
        "> Ninja only rebuilds what changed, so a stale folder hides the fault.\n"
        "```cmake\n"
        "add_dependencies(TolmMacUIComponents tolm_pictures)\n"
        "qt_add_resources(TolmMacUIComponents \"tolm_pictures\" PREFIX \"/\" FILES ${picture_files} "
        "# one long line that scrolls sideways\n"
        "```\n"
        "After that the first build passes *and* the incremental ones stay fast.");
    sheet->add(QStringLiteral("an answer: heading, links, numbered and nested lists, quote, code"),
               fixedWidth(new ChatMessageBody(answer), 600));
    // The line breaks are CRLF and the fence names no language, so stray carriage returns or a
    // wrong label would show up here.
    const QString question = QStringLiteral("Can you check why this fails?\r\n"
                                            "It worked yesterday.\r\n"
                                            "\r\n"
                                            "```\r\n"
                                            "make test\r\n"
                                            "```");
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(40);
    // Top alignment lets each text keep its own height; without it the shorter of the two would be
    // stretched to the row.
    row->addWidget(fixedWidth(new ChatMessageBody(question), 300), 0, Qt::AlignTop);
    // The first three lines only resemble markup and are meant to stay text: seven hashes are one
    // more than Markdown's deepest heading, and the dash and the quote mark have no space after
    // them. The rest are real headings, at levels 1 and 6, and quotes.
    const QString literal = QStringLiteral("####### seven hashes stay text\n"
                                           "-not a list, 1.5 is a number\n"
                                           ">tight quote marks stay\n"
                                           "# Every heading level\n"
                                           "###### looks the same\n"
                                           "> first quote\n"
                                           "> second quote");
    row->addWidget(fixedWidth(new ChatMessageBody(literal), 300), 0, Qt::AlignTop);
    sheet->add(QStringLiteral("CRLF line ends and a bare fence; literal lines, heading levels, two quotes"),
               pair);
    // Twelve characters repeated 25 times give a word of 300 with no place to break, so it fits
    // only if the layout wraps inside a word.
    const QString hash = QStringLiteral("3f9a1c0be47d").repeated(25);
    // Puts long unbroken runs into several settings: 120 characters of inline code, a file path,
    // the bare word of 300, a link with 160 filler letters, and a code line with 288 characters of
    // address. The END mark shows whether scrolling reaches the end of that line.
    const QString wide =
        QStringLiteral("The signature was `") + hash.left(120) +
        QStringLiteral("` and the file sits at /Users/tolm/Library/Application%20Support/Tolm/Caches/"
                       "attachments/2026/12/18/0f1e2d3c4b5a69788796a5b4c3d2e1f0/original.png.\n\n") +
        hash +
        QStringLiteral("\n\nOpen https://tolm.app/docs/chat/attachments/limits?from=desktop&section=") +
        QString(160, u'x') +
        QStringLiteral(" to read more.\n\n```swift\nlet request = URLRequest(url: URL(string: \"") +
        QStringLiteral("https://tolm.app/api/v1/").repeated(12) +
        QStringLiteral("\")!) // END\nshort()\n```");
    sheet->add(
        QStringLiteral("a long code line scrolls to its end; a long word, path and link wrap anywhere"),
        fixedWidth(new ChatMessageBody(wide), 600));
    TolmChatMessage asked;
    asked.id = QStringLiteral("u1");
    asked.role = TolmChatRole::user;
    asked.content.text = QStringLiteral("Why does this hash not match?\n") + hash;
    auto* bubble = new TolmChatMessageView(asked);
    // The height depends on how the text wraps, so it is asked for at the same 600 that is fixed
    // as the width; another value there would cut the bubble or leave a gap.
    bubble->setFixedSize(600, bubble->heightForWidth(600));
    sheet->add(QStringLiteral("the user's bubble wraps a long word within itself"), bubble);
    return sheet;
}

std::unique_ptr<Sheet> chatAttachmentsSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Chat attachments"), 2);
    const QString wide = encodedPicture(640, 240, QColor(0x8FB0CF), QColor(0xE0A24E));
    const QString tall = encodedPicture(300, 600, QColor(0x5B6FB0), QColor(0xF2F0EB));
    const QString small = encodedPicture(64, 64, QColor(0x3E8E64), QColor(0xFBFAF7));
    const QList<TolmChatAttachment> draft{
        file(QStringLiteral("1"), QStringLiteral("harbour-at-dusk.png"), QStringLiteral("image/png"), wide),
        file(QStringLiteral("2"), QStringLiteral("quarterly-report-for-the-board-final-v3.pdf"),
             QStringLiteral("application/pdf"), textOfSize(1'534'000)),
        file(QStringLiteral("3"), QStringLiteral("notes.md"), QStringLiteral("text/markdown"),
             textOfSize(2300)),
    };
    auto* composing = new ChatAttachmentStrip(draft, ChatAttachmentRemoval::offered);
    composing->setFixedWidth(600);
    sheet->add(QStringLiteral("waiting to be sent, with remove buttons"), composing, 2);

    auto* hovered = new ChatAttachmentStrip(
        {file(QStringLiteral("4"), QStringLiteral("portrait.png"), QStringLiteral("image/png"), tall),
         file(QStringLiteral("5"), QStringLiteral("icon.png"), QStringLiteral("image/png"), small)},
        ChatAttachmentRemoval::offered);
    hovered->setFixedWidth(300);
    sheet->add(QStringLiteral("pointer over the first image; small image enlarged"), hovered);

    // Removal is left at its default here, unlike in the two strips above. The broken picture and
    // the damaged text hold characters outside the Base64 alphabet.
    auto* sent = new ChatAttachmentStrip(
        {file(QStringLiteral("6"), QStringLiteral("export.csv"), QStringLiteral("text/csv"), textOfSize(512)),
         file(QStringLiteral("7"), QStringLiteral("broken.png"), QStringLiteral("image/png"),
              QStringLiteral("!!")),
         file(QStringLiteral("8"), QStringLiteral("damaged.txt"), QStringLiteral("text/plain"),
              QStringLiteral("not base64"))});
    sent->setFixedWidth(420);
    sheet->add(QStringLiteral("in a sent message: no remove; undecodable image and data"), sent);

    // The image comes from the first draft item, so the name given here has to stay the one that
    // item carries.
    auto* preview = new ChatImagePreview(QStringLiteral("harbour-at-dusk.png"),
                                         ChatAttachmentImages::preview(draft.first(), 2));
    sheet->add(QStringLiteral("preview popover"), preview, 2);

    sheet->show();
    settle(400);
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    // Finds the portrait, the first image in the strip. The enter event goes straight to it, so
    // the real pointer need not move, and sendEvent has it handled before the sheet is returned.
    // It comes last, so the wait and the focus change cannot undo the hover look.
    if (auto* first = hovered->findChild<ChatImageAttachment*>()) {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QCoreApplication::sendEvent(first, &enter);
    }
    return sheet;
}

} // namespace tolm::gallery
