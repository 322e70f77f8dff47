/*
 * Sets up a chat store on fakes, so that tests decide when each request is answered and what time
 * it is. Small builders make threads, messages and attachments, and the base class owns the store
 * with its clock, service and preparer. A test usually signs in, opens a chat with a page of
 * history, acts on the store and then answers the recorded calls. Results that arrive through the
 * event loop need a settle before they can be checked.
 */
#pragma once

#include "TolmCore/Base64.h"
#include "TolmCore/UuidText.h"
#include "TolmMac/Chat/TolmChatStore.h"
#include "testsupport/Chat/FakeAttachmentPreparer.h"
#include "testsupport/Chat/FakeChatServing.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <ostream>

// Has to stay in the global namespace, where QString is declared, because GoogleTest finds it
// through argument-dependent lookup.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tolm::testing {

inline TolmChatThread chatThread(const QString& id, std::optional<QString> title = std::nullopt) {
    TolmChatThread thread;
    thread.id = id;
    thread.title = std::move(title);
    return thread;
}

inline TolmChatMessage chatMessage(const QString& id, qint64 seq, const QString& role = "assistant",
                                   const QString& text = "text") {
    TolmChatMessage message;
    message.id = id;
    message.seq = seq;
    message.role = tolm::fromRawValue<tolm::TolmChatRole>(role);
    message.kind = "text";
    // Only a null string falls back to the id. An empty but non-null text stays empty.
    message.content.text = text.isNull() ? id : text;
    message.status = tolm::TolmChatStatus::complete;
    return message;
}

// Messages with sequence numbers first..last, ids "m<seq>".
inline QList<TolmChatMessage> messageRange(qint64 first, qint64 last) {
    QList<TolmChatMessage> messages;
    // Both ends are included, so 1 to 3 gives m1, m2 and m3. A first above last gives an empty
    // list.
    for (qint64 seq = first; seq <= last; ++seq) {
        messages.append(chatMessage("m" + QString::number(seq), seq));
    }
    return messages;
}

inline QStringList idsOf(const QList<TolmChatMessage>& messages) {
    QStringList ids;
    for (const TolmChatMessage& message : messages) {
        ids.append(message.id);
    }
    return ids;
}

inline TolmChatAttachment textAttachment(const QString& name) {
    // Each call makes a new id, so two attachments with the same name are not equal. Keep the
    // returned value if it has to be compared or removed later.
    return TolmChatAttachment{UuidText::createLowercase(), name, "text/plain", Base64::encode("hello")};
}

inline const QString threadA = "0b0e8f9a-0000-4000-8000-00000000000a";
inline const QString threadB = "0b0e8f9a-0000-4000-8000-00000000000b";

class ChatStoreTest : public ::testing::Test {
protected:
    ChatStoreTest()
        : service(std::make_shared<FakeChatServing>())
        , preparer(std::make_shared<FakeAttachmentPreparer>())
        , store(service, clock) {
        // A fixed zone keeps the tests independent of the machine they run on.
        store.setTimeZoneSource([] { return QTimeZone::utc(); });
        store.setAttachmentPreparer(preparer);
    }

    ~ChatStoreTest() override {
        // Signed out first, so that what the cancelled calls resume applies nothing and asks for nothing; the
        // test's own observers are gone by now.
        QObject::disconnect(&store, nullptr, nullptr, nullptr);
        store.reset(std::nullopt);
        service->cancelWaiting();
    }

    void signIn(const QString& user = "user-1") { store.reset(user); }

    // Opens the chat and answers its history with `page`.
    void open(const QString& id, const QList<TolmChatMessage>& page) {
        auto selecting = store.select(chatThread(id));
        ASSERT_FALSE(service->messageCalls.isEmpty());
        // Earlier calls stay in the list, so the request just made by select is the last one.
        service->messageCalls.last()->resolve(page);
        ASSERT_TRUE(selecting.isReady());
    }

    // The names of the store's notify signals, in the order they are emitted from now on.
    std::shared_ptr<QStringList> announcements() {
        // The connected lambdas share ownership of the list, so it outlives the test's own
        // pointer. They stay connected until the destructor cuts them off.
        auto heard = std::make_shared<QStringList>();
        const auto note = [this, heard](auto signal, const char* name) {
            QObject::connect(&store, signal, [heard, name] { heard->append(QString::fromLatin1(name)); });
        };
        note(&TolmChatStore::threadsChanged, "threads");
        note(&TolmChatStore::selectedIDChanged, "selectedID");
        note(&TolmChatStore::messagesChanged, "messages");
        note(&TolmChatStore::errorChanged, "error");
        note(&TolmChatStore::replyChanged, "reply");
        note(&TolmChatStore::taskFeedsChanged, "taskFeeds");
        note(&TolmChatStore::composerChanged, "composer");
        return heard;
    }

    // Lets queued results (attachment batches) reach the store.
    static void settle() {
        // Handling one event may post another, so a single pass might not be enough. The fixed
        // number of rounds keeps a test from hanging.
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
        }
    }

    // Declared before the store, whose constructor takes it. Members are built in declaration
    // order.
    ManualClock clock;
    std::shared_ptr<FakeChatServing> service;
    std::shared_ptr<FakeAttachmentPreparer> preparer;
    // Kept last, so that it is built after the clock and fakes and destroyed before them.
    TolmChatStore store;
};

} // namespace tolm::testing
