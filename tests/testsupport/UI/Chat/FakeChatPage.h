/*
 * Provides a chat store and a page host whose state the test dictates, plus builders for messages
 * and threads. Control runs two ways: setters change a field and emit the signal of its slice,
 * while operations called by the page are written to `calls` and leave the visible state alone.
 * The test therefore plays the service's part, reading the recorded call and then setting the
 * result. Page loads can also be parked as coroutine handles, which lets a test look at the page
 * while a load is still under way.
 */
#pragma once

#include "TolmMac/UI/Chat/ChatPageHost.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"

#include <QStringList>

#include <coroutine>

namespace tolm::testing {

// A chat store whose state is set by hand; each setter announces its slice only when the value changed, as
// the application's adapter does. Calls are recorded as lines ("refreshThreads more=false", "select <id>",
// "newChat", "send", "retry", "refreshMessages older=true", "refreshTaskActivity"). While `holdLoads` is
// set, page loads wait until `finishLoads` is called.
class FakeChatPageStore final : public ChatPageStore {
public:
    const QList<TolmChatThread>& threads() const override { return m_threads; }
    std::optional<QString> nextCursor() const override { return m_nextCursor; }
    bool loadingThreads() const override { return m_loadingThreads; }
    std::optional<QString> listError() const override { return m_listError; }
    QString selectedID() const override { return m_selectedID; }
    QString title() const override { return m_title; }
    const QList<TolmChatMessage>& messages() const override { return m_messages; }
    bool loadingMessages() const override { return m_loadingMessages; }
    bool hasOlder() const override { return m_hasOlder; }
    bool historyReady() const override { return m_historyReady; }
    bool sending() const override { return m_sending; }
    QString activity() const override { return m_activity; }
    std::optional<QString> error() const override { return m_error; }
    QString draft() const override { return m_draft; }
    void setDraft(const QString& draft) override;
    bool canSend() const override { return m_canSend; }
    bool canRetry() const override { return m_canRetry; }
    const QList<TolmChatAttachment>& attachments() const override { return m_attachments; }
    bool preparingAttachments() const override { return m_preparingAttachments; }
    std::optional<QString> attachmentError() const override { return m_attachmentError; }
    void setAttachmentError(std::optional<QString> error) override;
    bool canAttach() const override { return m_canAttach; }
    QUuid selection() const override { return m_selection; }

    QCoro::Task<> refreshThreads(bool more) override;
    QCoro::Task<> refreshMessages(bool older) override;
    QCoro::Task<> refreshTaskActivity(std::optional<TolmComputerTaskReference> reference) override;
    QCoro::Task<> select(TolmChatThread thread) override;
    void newChat() override;
    void send() override;
    void retry() override;
    void stop() override;
    // `context` is the `selection()` value the caller took when it began collecting the sources.
    void addAttachments(QList<TolmChatAttachmentSource> sources, QUuid context) override;
    void removeAttachment(const QString& id) override;

    void setThreads(const QList<TolmChatThread>& threads, std::optional<QString> nextCursor = std::nullopt);
    void setLoadingThreads(bool loading);
    void setListError(std::optional<QString> error);
    void setSelected(const QString& id, const QString& title);
    void setMessages(const QList<TolmChatMessage>& messages);
    // Replaces one message, as a streamed delta does.
    void replaceMessage(qsizetype index, const TolmChatMessage& message);
    // Changes one message where it is, as the store does for a streamed piece: only `messageChanged`.
    void changeMessage(qsizetype index, const TolmChatMessage& message);
    void setHistory(bool loading, bool hasOlder, bool ready);
    void setReply(bool sending, const QString& activity = QString(),
                  std::optional<QString> error = std::nullopt);
    void setComposer(bool canSend, bool canRetry);
    void setAttachments(const QList<TolmChatAttachment>& attachments, bool preparing = false,
                        bool canAttach = true);
    // Stands for the store moving to another view of a chat: sources carrying the old token are refused.
    void renewSelection() { m_selection = QUuid::createUuid(); }

    // The sources of every accepted `addAttachments` call, in order.
    QList<QList<TolmChatAttachmentSource>> addedSources;

    // Lets the held loads finish.
    void finishLoads();

    QStringList calls;
    // Read when a load begins. Clearing it does not release loads already waiting, and
    // `finishLoads()` does not clear it, so later loads are held again.
    bool holdLoads = false;

private:
    // The shared waiting step of the three refresh operations; `select` does not pass through it.
    QCoro::Task<> load();

    QList<TolmChatThread> m_threads;
    std::optional<QString> m_nextCursor;
    bool m_loadingThreads = false;
    std::optional<QString> m_listError;
    // The initial state is an open, empty chat with its history ready, so a page can be shown
    // without any setup.
    QString m_selectedID = QStringLiteral("chat-1");
    QString m_title = QStringLiteral("New chat");
    QList<TolmChatMessage> m_messages;
    bool m_loadingMessages = false;
    bool m_hasOlder = false;
    bool m_historyReady = true;
    bool m_sending = false;
    QString m_activity;
    std::optional<QString> m_error;
    QString m_draft;
    bool m_canSend = false;
    bool m_canRetry = false;
    QList<TolmChatAttachment> m_attachments;
    bool m_preparingAttachments = false;
    std::optional<QString> m_attachmentError;
    bool m_canAttach = true;
    // Starts as a fresh token, so a null QUuid or one taken from another store counts as stale.
    QUuid m_selection = QUuid::createUuid();
    // Handles do not own their coroutines, and nothing but `finishLoads()` resumes the ones kept
    // here.
    QList<std::coroutine_handle<>> m_held;
};

// The application's side of the chat page, set by hand; records how often the search was asked for.
class FakeChatPageHost final : public ChatPageHost {
public:
    std::optional<QString> userID() const override { return m_userID; }
    std::optional<QString> userDisplayName() const override { return m_displayName; }
    bool windowActive() const override { return m_active; }
    void showChatSearch() override { ++searches; }

    void setUser(std::optional<QString> id, std::optional<QString> displayName);
    void setWindowActive(bool active);

    int searches = 0;

private:
    std::optional<QString> m_userID = QStringLiteral("user-1");
    std::optional<QString> m_displayName = QStringLiteral("Ada Lovelace");
    bool m_active = true;
};

// Messages for the page's tests, gallery and benchmark.
TolmChatMessage chatMessage(const QString& id, const QString& role, const QString& text,
                            std::optional<QString> status = std::nullopt);
TolmChatThread chatThread(const QString& id, const QString& title, bool pinned = false);

namespace detail {

// An awaitable that always suspends and leaves the handle in the given list. It keeps a reference,
// so that list has to outlive the wait.
struct Hold {
    QList<std::coroutine_handle<>>& held;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { held.append(handle); }
    void await_resume() const noexcept {}
};

} // namespace detail

inline void FakeChatPageStore::setDraft(const QString& draft) {
    // The comparison ends the echo between an editor and the store: when a listener writes the
    // same text back, nothing is emitted. The field is set before the signal, so listeners read
    // the new draft.
    if (draft != m_draft) {
        m_draft = draft;
        Q_EMIT draftChanged();
    }
}

inline QCoro::Task<> FakeChatPageStore::load() {
    // Without the flag nothing suspends, so a refresh has finished by the time its call returns.
    if (holdLoads) {
        detail::Hold hold{m_held};
        co_await hold;
    }
}

inline QCoro::Task<> FakeChatPageStore::refreshThreads(bool more) {
    // Recorded before the wait, so a test can see the request while its load is still held. No
    // threads are fetched; the test delivers them with `setThreads`.
    calls.append(QStringLiteral("refreshThreads more=%1").arg(more ? "true" : "false"));
    co_await load();
}

inline QCoro::Task<> FakeChatPageStore::refreshMessages(bool older) {
    calls.append(QStringLiteral("refreshMessages older=%1").arg(older ? "true" : "false"));
    // Waiting here does not switch `loadingMessages()` on; a test that wants the loading look
    // calls `setHistory` too.
    co_await load();
}

inline QCoro::Task<>
FakeChatPageStore::refreshTaskActivity(std::optional<TolmComputerTaskReference> reference) {
    // A reference whose `taskId` is "t1" is recorded as "refreshTaskActivity t1"; without a
    // reference the line is the bare name.
    calls.append(reference ? QStringLiteral("refreshTaskActivity %1").arg(reference->taskId)
                           : QStringLiteral("refreshTaskActivity"));
    co_await load();
}

inline QCoro::Task<> FakeChatPageStore::select(TolmChatThread thread) {
    // Only the request is noted. `selectedID()` and `title()` keep their values until the test
    // calls `setSelected`.
    calls.append(QStringLiteral("select ") + thread.id);
    co_return;
}

inline void FakeChatPageStore::newChat() {
    calls.append(QStringLiteral("newChat"));
}

inline void FakeChatPageStore::send() {
    // The draft is not cleared and `sending()` stays false, so a test plays the start of a reply
    // with `setReply(true)`.
    calls.append(QStringLiteral("send"));
}

inline void FakeChatPageStore::retry() {
    calls.append(QStringLiteral("retry"));
}

inline void FakeChatPageStore::stop() {
    calls.append(QStringLiteral("stop"));
}

// Recorded as "addAttachments <count>", or "addAttachments stale" when the token is not the current one.
inline void FakeChatPageStore::addAttachments(QList<TolmChatAttachmentSource> sources, QUuid context) {
    // If `renewSelection()` runs while a file chooser is open, the token taken earlier no longer
    // matches and the files are refused, without an entry in `addedSources`.
    if (context != m_selection) {
        calls.append(QStringLiteral("addAttachments stale"));
        return;
    }
    calls.append(QStringLiteral("addAttachments %1").arg(sources.size()));
    // Accepted sources do not show up in `attachments()`; the test turns them into attachments
    // with `setAttachments`.
    addedSources.append(sources);
}

inline void FakeChatPageStore::removeAttachment(const QString& id) {
    calls.append(QStringLiteral("removeAttachment ") + id);
}

inline void FakeChatPageStore::setAttachmentError(std::optional<QString> error) {
    // An absent error and an empty string are different values here, so going from one to the
    // other is announced.
    if (error != m_attachmentError) {
        m_attachmentError = error;
        Q_EMIT attachmentsChanged();
    }
}

inline void FakeChatPageStore::setAttachments(const QList<TolmChatAttachment>& attachments, bool preparing,
                                              bool canAttach) {
    // The three fields share one signal, so listeners never see a half-made change. Omitted
    // arguments return to their defaults: after a call with `preparing` true,
    // `setAttachments(list)` sets it back to false. The attachment error is left alone.
    if (attachments != m_attachments || preparing != m_preparingAttachments || canAttach != m_canAttach) {
        m_attachments = attachments;
        m_preparingAttachments = preparing;
        m_canAttach = canAttach;
        Q_EMIT attachmentsChanged();
    }
}

inline void FakeChatPageStore::finishLoads() {
    // The list is emptied first because a resumed coroutine may start another load, which would
    // append to the list being walked. Such a load waits for the next call.
    const QList<std::coroutine_handle<>> held = std::exchange(m_held, {});
    for (std::coroutine_handle<> handle : held) {
        handle.resume();
    }
}

inline void FakeChatPageStore::setThreads(const QList<TolmChatThread>& threads,
                                          std::optional<QString> nextCursor) {
    // Leaving out `nextCursor` clears it, which stands for having no further page.
    if (threads != m_threads || nextCursor != m_nextCursor) {
        m_threads = threads;
        m_nextCursor = nextCursor;
        Q_EMIT threadsChanged();
    }
}

inline void FakeChatPageStore::setLoadingThreads(bool loading) {
    // The loading flag, the list error and the threads share `threadsChanged`, so a listener has
    // to read all of them again.
    if (loading != m_loadingThreads) {
        m_loadingThreads = loading;
        Q_EMIT threadsChanged();
    }
}

inline void FakeChatPageStore::setListError(std::optional<QString> error) {
    if (error != m_listError) {
        m_listError = error;
        Q_EMIT threadsChanged();
    }
}

inline void FakeChatPageStore::setSelected(const QString& id, const QString& title) {
    // Changes the id and title only. Messages, draft and the selection token stay, so a test of a
    // full chat switch also calls `setMessages` and `renewSelection`.
    if (id != m_selectedID || title != m_title) {
        m_selectedID = id;
        m_title = title;
        Q_EMIT selectionChanged();
    }
}

inline void FakeChatPageStore::setMessages(const QList<TolmChatMessage>& messages) {
    // There is no comparison here: setting an equal list still emits the signal.
    m_messages = messages;
    Q_EMIT messagesChanged();
}

inline void FakeChatPageStore::replaceMessage(qsizetype index, const TolmChatMessage& message) {
    // Works on a copy and goes through `setMessages`, so listeners get the signal for the whole
    // list. `index` has to be an existing position, since nothing is appended.
    QList<TolmChatMessage> messages = m_messages;
    messages[index] = message;
    setMessages(messages);
}

inline void FakeChatPageStore::changeMessage(qsizetype index, const TolmChatMessage& message) {
    // `index` has to exist here too. The signal carries the id of the new message, so keep the id
    // unchanged when a listener should find the message it already shows.
    m_messages[index] = message;
    Q_EMIT messageChanged(message.id);
}

inline void FakeChatPageStore::setHistory(bool loading, bool hasOlder, bool ready) {
    // Tells about the state of loading only; older messages themselves arrive through
    // `setMessages`.
    if (loading != m_loadingMessages || hasOlder != m_hasOlder || ready != m_historyReady) {
        m_loadingMessages = loading;
        m_hasOlder = hasOlder;
        m_historyReady = ready;
        Q_EMIT historyChanged();
    }
}

inline void FakeChatPageStore::setReply(bool sending, const QString& activity, std::optional<QString> error) {
    // Omitted arguments clear their fields, so `setReply(false)` ends a reply and removes both the
    // activity and the error.
    if (sending != m_sending || activity != m_activity || error != m_error) {
        m_sending = sending;
        m_activity = activity;
        m_error = error;
        Q_EMIT replyChanged();
    }
}

inline void FakeChatPageStore::setComposer(bool canSend, bool canRetry) {
    // Uses the same signal as `setReply`. Both flags are taken as given and are not derived from
    // the draft, so typing text does not enable sending by itself.
    if (canSend != m_canSend || canRetry != m_canRetry) {
        m_canSend = canSend;
        m_canRetry = canRetry;
        Q_EMIT replyChanged();
    }
}

inline void FakeChatPageHost::setUser(std::optional<QString> id, std::optional<QString> displayName) {
    // Passing two empty optionals plays a sign-out; the id and name change together under one
    // signal.
    if (id != m_userID || displayName != m_displayName) {
        m_userID = id;
        m_displayName = displayName;
        Q_EMIT userChanged();
    }
}

inline void FakeChatPageHost::setWindowActive(bool active) {
    if (active != m_active) {
        m_active = active;
        Q_EMIT windowActiveChanged();
    }
}

inline TolmChatMessage chatMessage(const QString& id, const QString& role, const QString& text,
                                   std::optional<QString> status) {
    TolmChatMessage message;
    message.id = id;
    message.role = fromRawValue<TolmChatRole>(role);
    message.kind = QStringLiteral("text");
    message.content.text = text;
    // Without a status the field keeps the default of `TolmChatMessage`.
    if (status) {
        message.status = fromRawValue<TolmChatStatus>(*status);
    }
    return message;
}

inline TolmChatThread chatThread(const QString& id, const QString& title, bool pinned) {
    TolmChatThread thread;
    thread.id = id;
    thread.title = title;
    thread.kind = QStringLiteral("chat");
    thread.pinned = pinned;
    return thread;
}

} // namespace tolm::testing
