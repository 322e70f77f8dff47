/*
 * Tests the message composer on its own: sending and stopping, the draft and its limit, errors,
 * attachments and the keyboard path through its controls. A test sets the fake store or the page
 * state and checks the widgets, or acts on the widgets and checks the calls the store recorded.
 * Reading those calls empties the record, so each check covers what happened since the one before.
 * What is set before make() is there when the composer is built; later changes have to reach a
 * composer that is already on screen.
 */
#include "TolmMac/UI/Chat/ChatComposer.h"

#include "TolmCore/Base64.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/UI/Chat/ChatAttachmentChooser.h"
#include "TolmMac/UI/Chat/ChatAttachmentStrip.h"
#include "TolmMac/UI/Chat/ChatComposerBox.h"
#include "TolmMac/UI/Chat/ChatControlButton.h"
#include "TolmMac/UI/Chat/ChatDropOverlay.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatSendButton.h"
#include "TolmMac/UI/Chat/ChatTextButton.h"
#include "TolmMac/UI/Chat/ComposerInput.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/Platform/FakePasteboard.h"
#include "testsupport/TemporaryFolder.h"
#include "testsupport/UI/Chat/FakeAttachmentChooser.h"
#include "testsupport/UI/Chat/FakeChatPage.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace tolm {
namespace {

using Flag = ChatPageState::Flag;
using testing::FakeAttachmentChooser;
using testing::FakeChatPageStore;
using testing::TemporaryFolder;

// The contents are the same four bytes each time, since these tests look at ids, names and counts
// and not at sizes.
TolmChatAttachment attachment(const QString& id, const QString& name, const QString& type) {
    return TolmChatAttachment{id, name, type, Base64::encode(QByteArray("data"))};
}

class ChatComposerTest : public ::testing::Test {
protected:
    // Shows and activates the composer, because isVisible() is false for the children of a hidden
    // window and the focus needs an active one.
    void make() {
        composer = std::make_unique<ChatComposer>(store, state, chooser);
        composer->resize(700, 220);
        composer->show();
        QApplication::setActiveWindow(composer.get());
        QApplication::processEvents();
    }

    // Returns the recorded calls and empties the list in one step, so an old call cannot pass for
    // a new one.
    QStringList takeCalls() { return std::exchange(store.calls, {}); }
    // Asks the composer each time instead of keeping a pointer, as opening another chat replaces
    // the input along with its editor.
    ComposerTextView* editor() const { return composer->input()->textView(); }

    // Writes real files named file0.txt, file1.txt and so on, so that the URLs lead to regular
    // files. Text is added only when it is not empty, which lets a test offer files with or
    // without something to paste instead.
    FakePasteboard files(int count, const QString& text = QString()) {
        FakePasteboard pasteboard;
        for (int index = 0; index < count; ++index) {
            pasteboard.urlList.append(
                QUrl::fromLocalFile(folder.write(QStringLiteral("file%1.txt").arg(index), "text")));
        }
        if (!text.isEmpty()) {
            pasteboard.items.append({{{QStringLiteral("text/plain"), text.toUtf8()}}});
        }
        return pasteboard;
    }

    TemporaryFolder folder;
    FakeChatPageStore store;
    ChatPageState state;
    FakeAttachmentChooser chooser;
    // Declared last and so destroyed first, before the store, state and chooser it was built with.
    std::unique_ptr<ChatComposer> composer;
};

TEST_F(ChatComposerTest, SendButtonShowsWhatItWouldDo) {
    struct Row {
        bool sending;
        bool canSend;
        const char* symbol;
        bool active;
        bool enabled;
        const char* name;
        const char* help;
    };
    // A running reply outranks canSend: both rows with sending on show the stop button, enabled
    // even when nothing could be sent. When idle, canSend decides, and a button with nothing to
    // send is inactive and disabled but keeps its name and help.
    const Row rows[] = {
        {false, false, "arrow.up", false, false, "Send message",
         "Send · Return (Shift-Return adds a new line)"},
        {false, true, "arrow.up", true, true, "Send message", "Send · Return (Shift-Return adds a new line)"},
        {true, false, "stop.fill", true, true, "Stop reply", "Stop reply"},
        {true, true, "stop.fill", true, true, "Stop reply", "Stop reply"},
    };
    make();
    for (const Row& row : rows) {
        store.setReply(row.sending);
        store.setComposer(row.canSend, false);
        ChatSendButton* send = composer->sendButton();
        const std::string name = std::string(row.sending ? "sending" : "idle") + (row.canSend ? "+can" : "");
        EXPECT_EQ(send->symbol(), QLatin1String(row.symbol)) << name;
        EXPECT_EQ(send->active(), row.active) << name;
        EXPECT_EQ(send->isEnabled(), row.enabled) << name;
        EXPECT_EQ(send->accessibleName(), QString::fromUtf8(row.name)) << name;
        EXPECT_EQ(send->toolTip(), QString::fromUtf8(row.help)) << name;
    }
}

TEST_F(ChatComposerTest, ReturnSendsOnlyWhatCanBeSentAndNeverStops) {
    make();
    store.setDraft(QStringLiteral("Hello"));
    // Turned off by hand so that a change can be seen. A Return that sends nothing must leave the
    // flag alone, while the successful send below turns it on.
    state.set(Flag::followingReply, false);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(takeCalls(), QStringList()) << "nothing can be sent yet";
    EXPECT_FALSE(state.get(Flag::followingReply));

    store.setComposer(true, false);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("send")});
    EXPECT_TRUE(state.get(Flag::followingReply));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Hello")) << "Return adds no line";

    // During a reply the button would stop it, but plain Return does nothing. Otherwise a Return
    // pressed while writing the next message would cut the reply off.
    store.setReply(true, QStringLiteral("Thinking…"));
    store.setComposer(false, false);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(takeCalls(), QStringList());
}

TEST_F(ChatComposerTest, TheButtonAndCommandReturnSendOrStop) {
    make();
    editor()->setFocus();
    store.setComposer(true, false);
    state.set(Flag::followingReply, false);
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("send")});
    EXPECT_TRUE(state.get(Flag::followingReply));
    state.set(Flag::followingReply, false);
    // On macOS Qt reports the Command key as ControlModifier, so this is Command-Return. The flag
    // was reset just before, so it is this key and not the click above that turns it on again.
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("send")});
    EXPECT_TRUE(state.get(Flag::followingReply));

    store.setReply(true, QStringLiteral("Thinking…"));
    store.setComposer(false, false);
    // The same key and click that sent before now stop, once each, hence two entries. After the
    // reply ends canSend is still off, and they do nothing.
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    EXPECT_EQ(takeCalls(), (QStringList{QStringLiteral("stop"), QStringLiteral("stop")}));

    store.setReply(false);
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    EXPECT_EQ(takeCalls(), QStringList()) << "nothing to send, nothing to stop";
}

TEST_F(ChatComposerTest, TypingWritesTheDraftAndALongDraftShowsTheLimit) {
    make();
    QTest::keyClicks(editor(), QStringLiteral("Hi"));
    // Shift-Return writes a line break into the draft, where plain Return would try to send.
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor(), QStringLiteral("there"));
    EXPECT_EQ(store.draft(), QStringLiteral("Hi\nthere"));

    struct Row {
        QString draft;
        bool notice;
    };
    // A QString counts UTF-16 units, and this character takes two. 3998 letters with it make 4000
    // units and stay within the limit; 3999 make 4001 and bring up the notice, though a reader
    // would count 4000 characters.
    const QString astral = QStringLiteral("\U0001F642");
    const Row rows[] = {
        {QString(4000, QLatin1Char('a')), false},
        {QString(4001, QLatin1Char('a')), true},
        {QString(3998, QLatin1Char('a')) + astral, false},
        {QString(3999, QLatin1Char('a')) + astral, true},
    };
    for (const Row& row : rows) {
        store.setDraft(row.draft);
        // A draft over the limit is not cut: the editor holds all 4001 units while the notice
        // shows.
        EXPECT_EQ(composer->input()->text(), row.draft);
        EXPECT_EQ(composer->limitNotice()->isVisible(), row.notice) << row.draft.size();
    }
    EXPECT_EQ(composer->limitNotice()->text(), QStringLiteral("Message limit: 4,000 characters"));
}

TEST_F(ChatComposerTest, ShowsTheChatsFailureWithRetryWhenTheStoreCanRetry) {
    make();
    EXPECT_FALSE(composer->errorLabel()->isVisible());
    // An error by itself shows just its text. Retry appears once the store also reports that it
    // can retry, which is the second argument of setComposer.
    store.setReply(false, QString(), TolmChatStore::stoppedText);
    EXPECT_TRUE(composer->errorLabel()->isVisible());
    EXPECT_EQ(composer->errorLabel()->text(), TolmChatStore::stoppedText);
    EXPECT_FALSE(composer->retryButton()->isVisible());

    store.setComposer(false, true);
    ASSERT_TRUE(composer->retryButton()->isVisible());
    EXPECT_EQ(composer->retryButton()->text(), QStringLiteral("Retry reply"));
    // Retrying turns the flag back on just as sending does.
    state.set(Flag::followingReply, false);
    QTest::mouseClick(composer->retryButton(), Qt::LeftButton);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("retry")});
    EXPECT_TRUE(state.get(Flag::followingReply));
}

TEST_F(ChatComposerTest, AttachmentStateShowsInTheBox) {
    make();
    EXPECT_FALSE(composer->attachmentStrip()->isVisible());
    EXPECT_FALSE(composer->spinner()->isVisible());
    EXPECT_FALSE(composer->attachmentErrorRow()->isVisible());

    // The first flag says that files are being prepared, the second whether more can be added. In
    // this state both the attach button and drops onto the editor are closed.
    store.setAttachments({}, true, false);
    EXPECT_TRUE(composer->spinner()->isVisible());
    EXPECT_EQ(composer->spinner()->accessibleName(), QStringLiteral("Preparing attachments"));
    EXPECT_FALSE(composer->attachButton()->isEnabled());
    EXPECT_FALSE(editor()->canDropAttachments());

    // Without the two flags the store reports that nothing is being prepared and that more can be
    // added, so the spinner goes and the button opens again.
    store.setAttachments(
        {attachment("a1", "notes.txt", "text/plain"), attachment("a2", "plan.pdf", "application/pdf")});
    EXPECT_FALSE(composer->spinner()->isVisible());
    EXPECT_TRUE(composer->attachButton()->isEnabled());
    ASSERT_TRUE(composer->attachmentStrip()->isVisible());
    ASSERT_EQ(composer->attachmentStrip()->items().size(), 2);
    // Looked up inside the second item, so that a mixed-up id would show in the recorded call as
    // a1 instead of a2.
    auto* remove = composer->attachmentStrip()->items().at(1)->findChild<ChatIconButton*>(
        QStringLiteral("chatAttachment.chipRemove"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("removeAttachment a2")});

    store.setAttachmentError(TolmChatStore::tooManyAttachments);
    ASSERT_TRUE(composer->attachmentErrorRow()->isVisible());
    EXPECT_EQ(composer->attachmentErrorLabel()->text(), TolmChatStore::tooManyAttachments);
    // The click clears the error in the store, so the message is gone for whatever else reads it
    // and not just hidden here.
    QTest::mouseClick(composer->dismissAttachmentErrorButton(), Qt::LeftButton);
    EXPECT_EQ(store.attachmentError(), std::nullopt);
    EXPECT_FALSE(composer->attachmentErrorRow()->isVisible());
}

TEST_F(ChatComposerTest, FilesChosenInThePanelGoToTheChatThatWasOpenWhenItOpened) {
    make();
    // The click opens the panel, and nothing reaches the store until confirm() plays the user's
    // choice. The open chat can change in between, which is the case checked further down.
    QTest::mouseClick(composer->attachButton(), Qt::LeftButton);
    ASSERT_EQ(chooser.parents.size(), 1);
    const QUrl file = QUrl::fromLocalFile(folder.write(QStringLiteral("a.txt"), "a"));
    // The same file chosen twice arrives as two sources; the composer does not remove duplicates.
    chooser.confirm({file, file});
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("addAttachments 2")});
    EXPECT_EQ(store.addedSources.last().first(), TolmChatAttachmentSource::file(file));

    QTest::mouseClick(composer->attachButton(), Qt::LeftButton);
    chooser.confirm({});
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("addAttachments 0")})
        << "an empty choice is handed on too";

    QTest::mouseClick(composer->attachButton(), Qt::LeftButton);
    // The selection changes while the panel is open. The call is recorded as stale because the
    // composer passes on the selection from the moment of opening; with the current one, the files
    // would land in a chat they were not chosen for.
    store.renewSelection();
    chooser.confirm({file});
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("addAttachments stale")});

    // Cancelling calls nothing back; while attachments cannot be added the panel does not open.
    QTest::mouseClick(composer->attachButton(), Qt::LeftButton);
    chooser.pending = nullptr;
    store.setAttachments({}, false, false);
    composer->chooseAttachments();
    // One opening for each of the four clicks: the two files, the empty choice, the stale one and
    // the cancelled one. The direct call made while nothing can be added brings no fifth.
    EXPECT_EQ(chooser.parents.size(), 4);
    EXPECT_EQ(takeCalls(), QStringList());
}

TEST_F(ChatComposerTest, APasteboardWithFilesOrImagesIsHandedToTheStoreOrKeptAsText) {
    // The taken field is the result of attachFromPasteboard: true when the composer has dealt with
    // the pasteboard, false when its text is left to be pasted. The last two fields are what the
    // store has recorded and holds afterwards.
    struct Row {
        const char* name;
        int files;
        QString text;
        int attached;
        bool canAttach;
        bool taken;
        QStringList calls;
        std::optional<QString> error;
    };
    const QString names = QStringLiteral("file0.txt file1.txt");
    // With three attachments present the files still go to the store, which can then explain the
    // limit. With none present and attaching off, the composer decides: text on the pasteboard is
    // left for a normal paste, and without text it takes the paste and sets a message of its own,
    // or the user would see nothing happen.
    const Row rows[] = {
        {"nothing to attach", 0, QStringLiteral("words"), 0, true, false, {}, std::nullopt},
        {"files", 2, QString(), 0, true, true, {QStringLiteral("addAttachments 2")}, std::nullopt},
        {"full: the store says so",
         1,
         QString(),
         3,
         false,
         true,
         {QStringLiteral("addAttachments 1")},
         std::nullopt},
        {"refused, with text to paste instead", 1, names, 0, false, false, {}, std::nullopt},
        {"refused, nothing to paste instead", 1, QString(), 0, false, true, {}, ChatComposer::notNowText},
    };
    make();
    for (const Row& row : rows) {
        QList<TolmChatAttachment> present;
        for (int index = 0; index < row.attached; ++index) {
            present.append(
                attachment(QStringLiteral("p%1").arg(index), QStringLiteral("x.txt"), "text/plain"));
        }
        store.setAttachments(present, false, row.canAttach);
        // Cleared for each row, so that an error from one row cannot pass for the next one's.
        store.setAttachmentError(std::nullopt);
        const FakePasteboard pasteboard = files(row.files, row.text);
        EXPECT_EQ(composer->attachFromPasteboard(pasteboard), row.taken) << row.name;
        EXPECT_EQ(takeCalls(), row.calls) << row.name;
        EXPECT_EQ(store.attachmentError(), row.error) << row.name;
    }

    // Images are taken when there are no files; folders are not files.
    store.setAttachments({}, false, true);
    // An item without any URL. Its bytes reach the store as they are, as an image source and not
    // as a file.
    FakePasteboard image;
    image.items.append({{{QStringLiteral("image/png"), QByteArray("png")}}});
    EXPECT_TRUE(composer->attachFromPasteboard(image));
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("addAttachments 1")});
    EXPECT_EQ(store.addedSources.last().first(), TolmChatAttachmentSource::image(QByteArray("png")));
    FakePasteboard folderOnly;
    folderOnly.urlList.append(QUrl::fromLocalFile(folder.path()));
    EXPECT_FALSE(composer->attachFromPasteboard(folderOnly));
}

TEST_F(ChatComposerTest, APasteTheStoreWouldRefuseKeepsItsText) {
    make();
    store.setReply(true, QStringLiteral("Thinking…"));
    store.setAttachments({}, false, false);
    // The clipboard takes ownership of this object, so it is not deleted here. It offers a file
    // and the file's name as text; the file would be refused, so the name is pasted and reaches
    // the draft like typed text.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(folder.write(QStringLiteral("report.txt"), "r"))});
    data->setText(QStringLiteral("report.txt"));
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("report.txt"));
    EXPECT_EQ(store.draft(), QStringLiteral("report.txt"));
    EXPECT_EQ(takeCalls(), QStringList());
}

TEST_F(ChatComposerTest, DraggingFilesOverTheBoxOrTheEditorShowsTheDropOverlay) {
    make();
    EXPECT_FALSE(composer->dropOverlay()->isVisible());
    state.set(Flag::droppingIntoEditor, true);
    EXPECT_TRUE(composer->dropOverlay()->isVisible());
    // The overlay covers the surface of the box exactly. It lets mouse events through, so it
    // cannot block the controls beneath it.
    EXPECT_EQ(composer->dropOverlay()->geometry(), composer->box()->surface().toRect());
    EXPECT_TRUE(composer->dropOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
    state.set(Flag::droppingIntoEditor, false);
    EXPECT_FALSE(composer->dropOverlay()->isVisible());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.write(QStringLiteral("a.txt"), "a"))});
    // Makes a new enter event for each call, so no answer is carried over from an earlier one, and
    // returns the action the box chose.
    const auto enterBox = [&] {
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(composer->box(), &enter);
        return enter.dropAction();
    };
    EXPECT_EQ(enterBox(), Qt::CopyAction);
    // The box and the editor have a flag each, and either one is enough to show the overlay.
    EXPECT_TRUE(state.get(Flag::droppingAttachments));
    EXPECT_TRUE(composer->dropOverlay()->isVisible());
    QDropEvent dropped(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(composer->box(), &dropped);
    EXPECT_FALSE(composer->dropOverlay()->isVisible());
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("addAttachments 1")});

    // Three attachments: the drag is refused and nothing lights up.
    store.setAttachments({attachment("a", "a.txt", "text/plain"), attachment("b", "b.txt", "text/plain"),
                          attachment("c", "c.txt", "text/plain")},
                         false, false);
    EXPECT_FALSE(composer->attachButton()->isEnabled());
    // A paste in the same state goes to the store for its message, but a drag is turned away on
    // entering, before anything is dropped.
    EXPECT_EQ(enterBox(), Qt::IgnoreAction);
    EXPECT_FALSE(composer->dropOverlay()->isVisible());
}

TEST_F(ChatComposerTest, OpeningAnotherChatGivesAFreshEditorWithItsDraft) {
    make();
    QTest::keyClicks(editor(), QStringLiteral("first chat"));
    // Kept for the comparison below: another chat must get a new input and not a refilled one. The
    // draft is set before the selection changes, so that the new editor finds it there.
    ComposerInput* first = composer->input();
    store.setDraft(QStringLiteral("saved draft"));
    store.setSelected(QStringLiteral("chat-2"), QStringLiteral("Other"));
    QApplication::processEvents();
    ASSERT_NE(composer->input(), first);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("saved draft"));
    // The cursor stands after the last character, at 11, ready to go on writing. The undo history
    // starts empty, so undoing cannot bring back text from the chat before.
    EXPECT_EQ(editor()->textCursor().position(), QStringLiteral("saved draft").size());
    EXPECT_FALSE(editor()->document()->isUndoAvailable());
    EXPECT_TRUE(editor()->hasFocus());

    store.setSelected(QStringLiteral("chat-2"), QStringLiteral("Renamed"));
    EXPECT_EQ(composer->input()->textView(), editor()) << "a renamed chat keeps its editor";
}

TEST_F(ChatComposerTest, TheBorderFollowsTheEditorsFocusAndLosingTheFlagTakesTheFocus) {
    make();
    editor()->setFocus();
    EXPECT_TRUE(state.get(Flag::composing));
    EXPECT_TRUE(composer->box()->emphasised());
    // The link runs both ways: focus in the editor sets the flag, and clearing the flag takes the
    // focus away. The border has to follow in either direction.
    state.set(Flag::composing, false);
    EXPECT_FALSE(editor()->hasFocus());
    EXPECT_FALSE(composer->box()->emphasised());
}

TEST_F(ChatComposerTest, TabWalksEveryControlOfTheComposerAndEachHasAName) {
    // Puts every control within reach of Tab. The error and the second flag bring up Retry, and
    // the first flag enables the send button, which Tab would skip if it were disabled. The
    // attachment state is set after make(), so the order must also hold for controls that appear
    // later.
    store.setReply(false, QString(), QStringLiteral("Could not reach Tolm. Check your connection."));
    store.setComposer(true, true);
    make();
    store.setAttachmentError(TolmChatStore::tooManyAttachments);
    store.setAttachments(
        {attachment("a1", "notes.txt", "text/plain"), attachment("a2", "plan.pdf", "application/pdf")});
    QApplication::processEvents();

    const QStringList expected{
        QStringLiteral("Retry reply"),
        QStringLiteral("Dismiss attachment error"),
        QStringLiteral("Remove notes.txt"),
        QStringLiteral("Remove plan.pdf"),
        QStringLiteral("Attach files or images"),
        QStringLiteral("Ask Tolm…"),
        QStringLiteral("Send message"),
    };
    composer->retryButton()->setFocus(Qt::TabFocusReason);
    QStringList walked;
    // The name is read before Tab is pressed, so the first entry is Retry, focused by hand, and
    // the seventh is the send button. On the way Tab has to leave the editor and not write a tab
    // character into the draft.
    for (qsizetype step = 0; step < expected.size(); ++step) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        walked.append(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(walked, expected);

    QStringList order;
    // The order the composer reports must match the walk just made with real key presses, so that
    // code using the list agrees with what the user gets.
    for (QWidget* control : composer->tabOrder()) {
        order.append(control->accessibleName());
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(composer->attachButton()->objectName(), QStringLiteral("chat.attachFiles"));
    EXPECT_EQ(composer->attachButton()->toolTip(), QStringLiteral("Attach files or images · Up to 3 files"));
    EXPECT_EQ(editor()->placeholderText(), QStringLiteral("Ask Tolm…"));
}

} // namespace
} // namespace tolm
