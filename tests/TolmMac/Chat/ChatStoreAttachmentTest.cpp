/*
 * Pins how files get attached to a chat's draft: the limit per message, the calls that are
 * ignored, and what happens to a preparation whose chat or account goes away. The store hands
 * sources to a preparer as one batch and takes the result later through the event loop, so tests
 * answer a batch and then settle. Most tests use the fake preparer for exact timing. The later
 * ones run the real thread pool preparer, first behind the store and then alone.
 */
#include "ChatStoreFixture.h"
#include "TolmMac/Support/UserFacingError.h"
#include "testsupport/RunTask.h"
#include "testsupport/TemporaryFolder.h"

#include <QThread>

namespace {

using namespace tolm::testing;
using tolm::TolmChatAttachment;
using tolm::TolmChatAttachmentSource;

// The bytes are just the index as text, not real images. With the fake preparer the test itself
// decides which attachments come out.
QList<TolmChatAttachmentSource> pasted(int count) {
    QList<TolmChatAttachmentSource> sources;
    for (int index = 0; index < count; ++index) {
        sources.append(TolmChatAttachmentSource::image(QByteArray::number(index)));
    }
    return sources;
}

class DraftAttachments : public ChatStoreTest {
protected:
    // Plays one accepted batch from request to result. The number of sources equals the number of
    // results, so the store's limit check sees the same count that is delivered.
    void attach(QList<TolmChatAttachment> attachments) {
        const int batches = int(preparer->batches.size());
        store.addAttachments(pasted(int(attachments.size())), store.selection());
        // A rejected batch would leave the count unchanged, and the line below would then answer
        // an older batch. This check ends only the helper, not the calling test.
        ASSERT_EQ(preparer->batches.size(), batches + 1);
        preparer->batches.last().succeed(std::move(attachments));
        settle();
    }
};

TEST_F(DraftAttachments, AtMostThreeFilesPerMessage) {
    signIn();
    attach({textAttachment("1"), textAttachment("2")});
    // Two files are attached and two more would make four, so the whole request is refused before
    // the preparer sees it. It is not cut down to the one file that would fit.
    store.addAttachments(pasted(2), store.selection());
    EXPECT_EQ(store.attachmentError(), QString("You can attach up to three files per message."));
    EXPECT_EQ(store.attachments().size(), 2);
    EXPECT_FALSE(store.preparingAttachments());
    EXPECT_EQ(preparer->batches.size(), 1);

    // One more file fits the limit exactly, and the accepted batch also clears the earlier error.
    attach({textAttachment("3")});
    EXPECT_EQ(store.attachments().size(), 3);
    EXPECT_FALSE(store.attachmentError());
}

TEST_F(DraftAttachments, IgnoredCallsChangeNothing) {
    signIn();
    const auto heard = announcements();
    store.addAttachments({}, store.selection());
    // A random id cannot match the current selection. The same rule guards against a file picker
    // that returns after the user has moved on.
    store.addAttachments(pasted(1), QUuid::createUuid());
    EXPECT_TRUE(heard->isEmpty());
    EXPECT_TRUE(preparer->batches.isEmpty());

    // Taken before the new chat starts, so that it is a real but outdated selection when it is
    // used.
    const QUuid before = store.selection();
    store.newChat();
    store.addAttachments(pasted(1), before);
    EXPECT_TRUE(preparer->batches.isEmpty());
    EXPECT_FALSE(store.attachmentError());
}

TEST_F(DraftAttachments, IgnoredWhileReplyingOrLoadingHistory) {
    signIn();
    auto selecting = store.select(chatThread(threadA));
    store.addAttachments(pasted(1), store.selection());
    EXPECT_TRUE(preparer->batches.isEmpty());
    // Finishes the history load, so that in the second half only the running reply can be the
    // reason for ignoring the files.
    service->messageCalls.at(0)->resolve(messageRange(1, 1));

    store.setDraft("question");
    store.send();
    store.addAttachments(pasted(1), store.selection());
    EXPECT_TRUE(preparer->batches.isEmpty());
}

TEST_F(DraftAttachments, WhilePreparingNothingElseStarts) {
    signIn();
    store.setDraft("text");
    store.addAttachments(pasted(1), store.selection());
    EXPECT_TRUE(store.preparingAttachments());
    EXPECT_FALSE(store.canSend());
    EXPECT_FALSE(store.canAttach());
    // Ignored although one more file would fit, because the first batch has not been answered yet.
    store.addAttachments(pasted(1), store.selection());
    EXPECT_EQ(preparer->batches.size(), 1);
}

TEST_F(DraftAttachments, SwitchingChatsDropsThePreparation) {
    signIn();
    open(threadA, messageRange(1, 1));
    const auto saved = textAttachment("saved.txt");
    attach({saved});
    store.newChat();
    // Starts the second batch, now for the new chat. The first one belonged to the helper call
    // above.
    store.addAttachments(pasted(3), store.selection());
    ASSERT_EQ(preparer->batches.size(), 2);

    open(threadA, messageRange(1, 1));
    EXPECT_FALSE(store.preparingAttachments());
    EXPECT_TRUE(preparer->batches.at(1).cancellation.stop_requested());
    EXPECT_EQ(store.attachments(), QList<TolmChatAttachment>{saved});

    // The stopped batch reports success anyway. Its three files must not join the saved one in the
    // chat that is open now.
    preparer->batches.at(1).succeed({textAttachment("a"), textAttachment("b"), textAttachment("c")});
    settle();
    EXPECT_EQ(store.attachments(), QList<TolmChatAttachment>{saved});
    EXPECT_FALSE(store.preparingAttachments());
    // The late files must not have been filed under a new chat's draft either.
    store.newChat();
    EXPECT_TRUE(store.attachments().isEmpty());
}

TEST_F(DraftAttachments, AResetDropsThePreparation) {
    signIn();
    store.addAttachments(pasted(1), store.selection());
    // The same user signs in again, which shows that a reset drops the batch even when the account
    // stays the same.
    store.reset(QString("user-1"));
    EXPECT_FALSE(store.preparingAttachments());
    preparer->batches.at(0).succeed({textAttachment("late")});
    settle();
    EXPECT_TRUE(store.attachments().isEmpty());
}

TEST_F(DraftAttachments, RemovingKeepsTheOrderAndClearsTheError) {
    signIn();
    const auto first = textAttachment("1");
    const auto second = textAttachment("2");
    const auto third = textAttachment("3");
    attach({first, second, third});
    // A fourth file is over the limit. It is used here only to put an error in place.
    store.addAttachments(pasted(1), store.selection());
    ASSERT_TRUE(store.attachmentError());
    // An unknown id removes nothing, yet the call still clears the error.
    store.removeAttachment("not-there");
    EXPECT_FALSE(store.attachmentError());
    EXPECT_EQ(store.attachments().size(), 3);
    store.removeAttachment(second.id);
    EXPECT_EQ(store.attachments(), (QList<TolmChatAttachment>{first, third}));
}

// With the real preparation on the thread pool.
class PreparedOnAThreadPool : public ChatStoreTest {
protected:
    PreparedOnAThreadPool() {
        // Replaces the fake preparer that the base constructor has just installed.
        store.setAttachmentPreparer(std::make_shared<tolm::ThreadPoolAttachmentPreparer>());
    }

    TolmChatAttachmentSource file(const QString& name, const QByteArray& bytes) const {
        return TolmChatAttachmentSource::file(QUrl::fromLocalFile(m_folder.write(name, bytes)));
    }

    TemporaryFolder m_folder;
};

TEST_F(PreparedOnAThreadPool, FilesArePreparedInOrder) {
    signIn();
    // The names are deliberately out of alphabetical order, so that a sorted result would fail the
    // checks below.
    store.addAttachments({file("b.txt", "second"), file("a.md", "# first")}, store.selection());
    // The work runs on real threads, so the test waits for the store's state and not for a fixed
    // number of event loop rounds.
    ASSERT_TRUE(waitUntil([&] { return !store.preparingAttachments(); }));
    ASSERT_EQ(store.attachments().size(), 2);
    EXPECT_EQ(store.attachments().at(0).name, "b.txt");
    EXPECT_EQ(store.attachments().at(1).mimeType, "text/markdown");
}

TEST_F(PreparedOnAThreadPool, OneFailureDropsTheWholeBatch) {
    signIn();
    // The unsupported file sits in the middle, so good files before and after it must both be
    // dropped with it.
    store.addAttachments({file("a.txt", "fine"), file("b.exe", "MZ"), file("c.txt", "fine")},
                         store.selection());
    ASSERT_TRUE(waitUntil([&] { return !store.preparingAttachments(); }));
    EXPECT_TRUE(store.attachments().isEmpty());
    EXPECT_EQ(store.attachmentError(), QString("Choose an image, PDF, TXT, Markdown, or CSV file."));
}

TEST(ThreadPoolAttachmentPreparer, EndsEveryBatchWithOneResult) {
    TemporaryFolder folder;
    const auto source = TolmChatAttachmentSource::file(QUrl::fromLocalFile(folder.write("a.txt", "text")));
    QThreadPool pool;
    // A private pool with one thread keeps this test apart from work on the global pool.
    pool.setMaxThreadCount(1);
    tolm::ThreadPoolAttachmentPreparer preparer(&pool);
    std::stop_source stop;
    auto future = preparer.prepare({source}, stop.get_token());
    future.waitForFinished();
    EXPECT_EQ(future.result().attachments.size(), 1);
    EXPECT_FALSE(future.result().error);

    // Stopping before the batch is handed over makes the outcome independent of how fast the
    // worker runs.
    stop.request_stop();
    auto cancelled = preparer.prepare({source}, stop.get_token());
    cancelled.waitForFinished();
    // A cancelled batch still finishes with a readable result: no attachments, and the
    // cancellation carried as an exception pointer for the receiver to rethrow.
    EXPECT_TRUE(cancelled.result().attachments.isEmpty());
    EXPECT_THROW(std::rethrow_exception(cancelled.result().error), tolm::Cancelled);
}

} // namespace
