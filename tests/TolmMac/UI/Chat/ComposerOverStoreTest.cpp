/*
 * Runs the composer over the chat store itself, with the service, the attachment preparation and
 * the file chooser replaced by fakes. Typing, pasting and dropping go in through the editor, and
 * the outcome is read from three sides: what the store holds, what the fakes were asked for and
 * what the widgets show. Preparation and replies stay open until a test finishes or stops them, so
 * the states in between can be checked. After a preparation is answered, events have to run before
 * the result is looked at.
 */
#include "TolmCore/Base64.h"
#include "TolmCore/UuidText.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "TolmMac/UI/Chat/ChatAttachmentStrip.h"
#include "TolmMac/UI/Chat/ChatComposer.h"
#include "TolmMac/UI/Chat/ChatControlButton.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatSendButton.h"
#include "TolmMac/UI/Chat/ComposerInput.h"
#include "TolmMac/UI/Chat/TolmChatPageStore.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "testsupport/Chat/FakeAttachmentPreparer.h"
#include "testsupport/Chat/FakeChatServing.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TemporaryFolder.h"
#include "testsupport/UI/Chat/FakeAttachmentChooser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>

namespace tolm {
namespace {

using namespace tolm::testing;

// Plays a finished preparation: a new identifier per call and fixed content, neither of which has
// to match the source that was offered.
TolmChatAttachment prepared(const QString& name) {
    return TolmChatAttachment{UuidText::createLowercase(), name, QStringLiteral("text/plain"),
                              Base64::encode("hello")};
}

// The composer over the application's chat store, whose service and attachment preparation the test plays,
// in a window with another text field.
class ComposerOverStoreTest : public ::testing::Test {
protected:
    ComposerOverStoreTest()
        : service(std::make_shared<FakeChatServing>())
        , preparer(std::make_shared<FakeAttachmentPreparer>())
        , chat(service, clock)
        , store(chat) {
        chat.setTimeZoneSource([] { return QTimeZone::utc(); });
        chat.setAttachmentPreparer(preparer);
        chat.reset(QStringLiteral("user-1"));
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit;
        composer = new ChatComposer(store, state, chooser);
        layout->addWidget(field);
        layout->addWidget(composer);
        window.resize(720, 320);
        window.show();
        QApplication::setActiveWindow(&window);
        // Key events and visibility checks need a window that is shown and active by the time a
        // test starts.
        QApplication::processEvents();
    }

    ~ComposerOverStoreTest() override {
        // The composer goes first, while the store and page state it was built on still exist, so
        // the resets that follow no longer reach its widgets.
        delete composer;
        chat.reset(std::nullopt);
        service->cancelWaiting();
        // Batches still open end empty, so that no preparation stays waiting.
        for (const FakeAttachmentPreparer::Batch& batch : preparer->batches) {
            // A promise can be finished once, so batches a test has already answered are left
            // alone.
            if (!batch.promise->future().isFinished()) {
                batch.succeed({});
            }
        }
        settle();
    }

    // Handling one event can queue another, so several rounds are run.
    static void settle() {
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
        }
    }

    ComposerTextView* editor() const { return composer->input()->textView(); }
    bool sendEnabled() const { return composer->sendButton()->isEnabled(); }

    // Goes through the editor's own shortcut rather than calling its paste method. The clipboard
    // takes ownership of `data`.
    void paste(QMimeData* data) {
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    }
    // The files exist on disk. Their names, when added as text, are what the editor can insert if
    // the files are not taken as attachments.
    QMimeData* filesData(int count, bool withNames) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        QStringList names;
        for (int index = 0; index < count; ++index) {
            const QString name = QStringLiteral("file%1.txt").arg(index);
            urls.append(QUrl::fromLocalFile(folder.write(name, "text")));
            names.append(name);
        }
        data->setUrls(urls);
        if (withNames) {
            data->setText(names.join(QLatin1Char('\n')));
        }
        return data;
    }
    static QMimeData* imageData() {
        auto* data = new QMimeData;
        // These bytes are no decodable picture; the fake preparer receives them raw and the test
        // compares them as they are.
        data->setData(QStringLiteral("image/png"), QByteArray("png bytes"));
        return data;
    }
    // Adds prepared attachments as the file chooser would.
    void attach(int count) {
        QList<TolmChatAttachmentSource> sources;
        QList<TolmChatAttachment> done;
        for (int index = 0; index < count; ++index) {
            sources.append(TolmChatAttachmentSource::file(QUrl::fromLocalFile(folder.write("x.txt", "x"))));
            done.append(prepared(QStringLiteral("x%1.txt").arg(index)));
        }
        chat.addAttachments(sources, chat.selection());
        // An ASSERT here leaves this helper, not the test; it keeps `last()` from being called on
        // an empty list.
        ASSERT_FALSE(preparer->batches.isEmpty());
        preparer->batches.last().succeed(done);
        // Lets the result arrive, so that callers can check the store straight after this helper.
        settle();
    }

    TemporaryFolder folder;
    // Clock, service and preparer precede the chat store, and that precedes the page store
    // wrapping it, because members are initialised in this order and destroyed in reverse.
    ManualClock clock;
    std::shared_ptr<FakeChatServing> service;
    std::shared_ptr<FakeAttachmentPreparer> preparer;
    TolmChatStore chat;
    TolmChatPageStore store;
    ChatPageState state;
    FakeAttachmentChooser chooser;
    QWidget window;
    QLineEdit* field;
    ChatComposer* composer;
};

TEST_F(ComposerOverStoreTest, SendingEmptiesTheEditorWithoutTouchingTheWindowsOtherUndo) {
    // Gives the line edit an undo history of its own, which must survive the send.
    QTest::keyClicks(field, QStringLiteral("a search"));
    editor()->setFocus();
    QTest::keyClicks(editor(), QStringLiteral("Hello"));
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor(), QStringLiteral("there"));
    EXPECT_EQ(chat.draft(), QStringLiteral("Hello\nthere"));
    ASSERT_TRUE(sendEnabled());

    QTest::keyClick(editor(), Qt::Key_Return);
    ASSERT_EQ(service->sendCalls.size(), 1);
    EXPECT_EQ(service->sendCalls.first()->body.text, QStringLiteral("Hello\nthere"));
    EXPECT_EQ(editor()->toPlainText(), QString());
    EXPECT_FALSE(editor()->document()->isUndoAvailable());
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor()->toPlainText(), QString()) << "Undo cannot bring back what was sent";
    EXPECT_TRUE(field->isUndoAvailable());

    // While the reply runs the button stops it; Return does nothing.
    EXPECT_EQ(composer->sendButton()->symbol(), QStringLiteral("stop.fill"));
    // Typing goes on while the reply runs, but Return starts no second send, so the count stays at
    // 1.
    QTest::keyClicks(editor(), QStringLiteral("next"));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(service->sendCalls.size(), 1);
    // The same button now stops the reply, and the stop is reported through the error label.
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    EXPECT_FALSE(chat.sending());
    EXPECT_EQ(composer->errorLabel()->text(), TolmChatStore::stoppedText);
}

TEST_F(ComposerOverStoreTest, APastedImageIsPreparedShownAndRemovedThroughTheStore) {
    paste(imageData());
    ASSERT_EQ(preparer->batches.size(), 1);
    EXPECT_EQ(preparer->batches.first().sources,
              QList<TolmChatAttachmentSource>{TolmChatAttachmentSource::image(QByteArray("png bytes"))});
    EXPECT_EQ(editor()->toPlainText(), QString());
    // The batch is still unanswered, so the spinner runs and both adding and sending are blocked
    // until it succeeds.
    EXPECT_TRUE(composer->spinner()->isVisible());
    EXPECT_FALSE(composer->attachButton()->isEnabled());
    EXPECT_FALSE(sendEnabled());

    preparer->batches.first().succeed({prepared(QStringLiteral("notes.txt"))});
    settle();
    EXPECT_FALSE(composer->spinner()->isVisible());
    ASSERT_EQ(composer->attachmentStrip()->items().size(), 1);
    EXPECT_TRUE(sendEnabled()) << "attachments alone can be sent";

    auto* remove =
        composer->attachmentStrip()->findChild<QAbstractButton*>(QStringLiteral("chatAttachment.chipRemove"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(chat.attachments().isEmpty());
    EXPECT_FALSE(composer->attachmentStrip()->isVisible());
    EXPECT_FALSE(sendEnabled());

    // Files dropped on the editor take the same road.
    std::unique_ptr<QMimeData> dropped(filesData(2, true));
    // Both drag events borrow the data, so it must outlive them.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &enter);
    EXPECT_TRUE(state.get(ChatPageState::Flag::droppingIntoEditor));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &drop);
    // This second batch is left open; the destructor ends it.
    ASSERT_EQ(preparer->batches.size(), 2);
    EXPECT_EQ(preparer->batches.last().sources.size(), 2);
    EXPECT_FALSE(state.get(ChatPageState::Flag::droppingIntoEditor));
    EXPECT_EQ(editor()->toPlainText(), QString());
}

TEST_F(ComposerOverStoreTest, SendingFollowsTheDraftLimit) {
    struct Row {
        const char* name;
        QString draft;
        bool canSend;
    };
    const QString astral = QStringLiteral("\U0001F642");
    // The limit is 4,000 UTF-16 units, and the emoji is a surrogate pair: 3,999 + 2 = 4,001, one
    // too many. Blank text is refused although it is short, and without the limit notice.
    const Row rows[] = {
        {"4,000 units", QString(4000, QLatin1Char('a')), true},
        {"4,001 units", QString(4001, QLatin1Char('a')), false},
        {"an emoji counts two", QString(3999, QLatin1Char('a')) + astral, false},
        {"blanks and line breaks", QStringLiteral("  \n\t \n"), false},
        {"text", QStringLiteral("Hi"), true},
    };
    for (const Row& row : rows) {
        editor()->setPlainText(row.draft);
        EXPECT_EQ(chat.draft(), row.draft) << row.name;
        EXPECT_EQ(sendEnabled(), row.canSend) << row.name;
        EXPECT_EQ(composer->limitNotice()->isVisible(), row.draft.size() > 4000) << row.name;
        // Return is pressed in the refused rows too: it must send nothing and leave the text as it
        // was.
        QTest::keyClick(editor(), Qt::Key_Return);
        EXPECT_EQ(service->sendCalls.size(), row.canSend ? 1 : 0) << row.name;
        EXPECT_EQ(editor()->toPlainText(), row.canSend ? QString() : row.draft) << "nothing is cut";
        if (row.canSend) {
            // Ends the running send, which would block the next row, and empties the record so
            // that each row counts from 0.
            service->sendCalls.first()->fail(Cancelled());
            service->sendCalls.clear();
        }
    }
}

TEST_F(ComposerOverStoreTest, AtMostThreeAttachments) {
    attach(2);
    // Two held and two pasted would make four, so the paste is refused as a whole; the one free
    // place is not filled.
    paste(filesData(2, true));
    EXPECT_EQ(chat.attachmentError(), TolmChatStore::tooManyAttachments);
    EXPECT_EQ(chat.attachments().size(), 2);
    EXPECT_EQ(composer->attachmentErrorLabel()->text(), TolmChatStore::tooManyAttachments);

    attach(1);
    // At three the button and drops are off, but the paste shortcut still works and has to answer
    // with the error.
    EXPECT_FALSE(composer->attachButton()->isEnabled());
    EXPECT_FALSE(editor()->canDropAttachments());
    // Cleared so that the next check cannot be met by an earlier error.
    chat.setAttachmentError(std::nullopt);
    paste(filesData(1, true));
    EXPECT_EQ(chat.attachmentError(), TolmChatStore::tooManyAttachments);
    EXPECT_EQ(chat.attachments().size(), 3);
    // Both batches come from `attach`: a refused paste does not reach preparation, and its file
    // names are not inserted as text either.
    EXPECT_EQ(preparer->batches.size(), 2);
    EXPECT_EQ(editor()->toPlainText(), QString());
}

TEST_F(ComposerOverStoreTest, WhatIsPastedWhileAReplyRunsIsNeverLostSilently) {
    editor()->setPlainText(QStringLiteral("Question"));
    QTest::keyClick(editor(), Qt::Key_Return);
    // The reply stays unanswered, so the store keeps sending for the rest of the test.
    ASSERT_TRUE(chat.sending());

    // Files cannot be attached now, so their names go into the draft as text. An image brings no
    // text to fall back on, so the refusal is shown as an error instead.
    paste(filesData(1, true));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("file0.txt"));
    EXPECT_EQ(chat.draft(), QStringLiteral("file0.txt"));
    EXPECT_TRUE(preparer->batches.isEmpty());

    paste(imageData());
    EXPECT_EQ(chat.attachmentError(), ChatComposer::notNowText);
    EXPECT_TRUE(composer->attachmentErrorLabel()->isVisible());
    EXPECT_TRUE(preparer->batches.isEmpty());
}

} // namespace
} // namespace tolm
