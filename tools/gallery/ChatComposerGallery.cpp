/*
 * Builds one sheet of chat composers, each a real ChatComposer over its own fake store, so the
 * samples do not affect one another. Callbacks fill a sample's store and page state before its
 * composer is made. Once the samples are added, the sheet is shown and given time to settle, focus
 * is cleared, and the writing sample is marked as composing again before the sheet is returned.
 */
#include "ChatComposerGallery.h"

#include "GalleryHelpers.h"
#include "TolmCore/Base64.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/UI/Chat/ChatComposer.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ComposerInput.h"
#include "TolmMac/UI/Components/Theme.h"
#include "testsupport/UI/Chat/FakeAttachmentChooser.h"
#include "testsupport/UI/Chat/FakeChatPage.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace tolm::gallery {

namespace {

// The second file has only a PDF's name and type: its data is 48000 filler bytes, 64000 characters
// in Base64. The picture comes first, so callers that take first(1) get it alone.
QList<TolmChatAttachment> attachments() {
    return {TolmChatAttachment{QStringLiteral("a1"), QStringLiteral("trail-view.png"),
                               QStringLiteral("image/png"),
                               encodedPicture(320, 220, QColor(0x7fb6e8), QColor(0xf3c68c))},
            TolmChatAttachment{QStringLiteral("a2"), QStringLiteral("packing-list-2025.pdf"),
                               QStringLiteral("application/pdf"), Base64::encode(QByteArray(48000, 'x'))}};
}

// One composer over its own hand-set store, sized as on the page, with the state applied after it is built.
class ComposerSample final : public QWidget {
public:
    // Runs set before the composer is constructed, so the composer is built on the filled store
    // rather than changed into its state afterwards.
    explicit ComposerSample(const std::function<void(testing::FakeChatPageStore&, ChatPageState&)>& set) {
        setFixedWidth(668);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        set(m_store, m_state);
        m_composer = new ChatComposer(m_store, m_state, m_chooser);
        layout->addWidget(m_composer);
    }

    // Hands out the very object the composer was built on, so a flag can still be changed once the
    // sheet is showing.
    ChatPageState& state() { return m_state; }

private:
    testing::FakeChatPageStore m_store;
    ChatPageState m_state;
    testing::FakeAttachmentChooser m_chooser;
    ChatComposer* m_composer;
};

} // namespace

std::unique_ptr<Sheet> chatComposerSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Chat composer"), 2);
    sheet->add(QStringLiteral("empty: nothing to send yet"),
               new ComposerSample([](testing::FakeChatPageStore&, ChatPageState&) {}));
    // Kept in a variable because its composing flag has to be set a second time at the end.
    auto* writing = new ComposerSample([](testing::FakeChatPageStore& store, ChatPageState& state) {
        store.setDraft(QStringLiteral("Can you look at the flaky session test?\nIt fails only on CI, "
                                      "and only after the socket reconnects.\n\nLogs are attached."));
        store.setComposer(true, false);
        state.set(ChatPageState::Flag::composing, true);
    });
    sheet->add(QStringLiteral("writing a few lines; the box grows and its edge darkens"), writing);
    sheet->add(QStringLiteral("with attachments, ready to send"),
               new ComposerSample([](testing::FakeChatPageStore& store, ChatPageState&) {
                   store.setAttachments(attachments());
                   store.setDraft(QStringLiteral("What should I add for the mountains?"));
                   store.setComposer(true, false);
               }));
    sheet->add(QStringLiteral("preparing one more attachment"),
               new ComposerSample([](testing::FakeChatPageStore& store, ChatPageState&) {
                   store.setAttachments(attachments().first(1), true, false);
                   store.setDraft(QStringLiteral("And this one?"));
               }));
    sheet->add(QStringLiteral("a reply running: the button stops it"),
               new ComposerSample([](testing::FakeChatPageStore& store, ChatPageState&) {
                   store.setReply(true, QStringLiteral("Thinking…"));
                   store.setAttachments({}, false, false);
               }));
    sheet->add(QStringLiteral("the chat's failure with a retry, and an attachment refused"),
               new ComposerSample([](testing::FakeChatPageStore& store, ChatPageState&) {
                   // The failure text comes with a reply that is not running, and the retry is
                   // switched on separately through setComposer. The refused attachment is a
                   // further message with its own setter, so the composer has to show both at
                   // once.
                   store.setReply(
                       false, QString(),
                       QStringLiteral("Tolm stopped responding. Refresh this chat before trying again."));
                   store.setComposer(false, true);
                   store.setAttachments(attachments().first(1));
                   store.setAttachmentError(TolmChatStore::tooManyAttachments);
               }));
    sheet->add(QStringLiteral("over the limit: sending is off, nothing is cut"),
               new ComposerSample([](testing::FakeChatPageStore& store, ChatPageState&) {
                   QString draft;
                   // Adds whole sentences until the draft is longer than 4000. One sentence is 105
                   // characters, so 38 of them make 3990 and the loop goes on; the 39th ends it at
                   // 4095.
                   while (draft.size() <= 4000) {
                       draft +=
                           QStringLiteral("The release notes need one line per change, in the order they "
                                          "shipped, with the issue number at the end. ");
                   }
                   store.setDraft(draft);
               }));
    sheet->add(QStringLiteral("files dragged over it"),
               new ComposerSample([](testing::FakeChatPageStore& store, ChatPageState& state) {
                   store.setDraft(QStringLiteral("Here are the screenshots"));
                   store.setComposer(true, false);
                   // The flag alone brings up the drop look; no drag event is sent.
                   state.set(ChatPageState::Flag::droppingAttachments, true);
               }));
    sheet->show();
    // The editors' focus arrives late, so this wait has to come before focus is cleared; clearing
    // it at once would let it come back.
    settle(400);
    // The pictures show the composers at rest, without the editors' deferred focus.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    // Set again after the focus is gone, so the sample still looks in use whatever the loss of
    // focus did to the flag. The short wait lets the change be painted.
    writing->state().set(ChatPageState::Flag::composing, true);
    settle(30);
    return sheet;
}

} // namespace tolm::gallery
