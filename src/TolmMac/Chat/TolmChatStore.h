#pragma once

#include "TolmCore/Clock.h"
#include "TolmCore/TolmChatAttachment.h"
#include "TolmCore/TolmChatMessage.h"
#include "TolmCore/TolmChatPage.h"
#include "TolmCore/TolmChatSend.h"
#include "TolmCore/TolmChatThread.h"
#include "TolmCore/TolmComputerTaskFeed.h"
#include "TolmCore/TolmComputerTaskReference.h"
#include "TolmMac/Chat/ChatAttachmentPreparer.h"
#include "TolmMac/Chat/TolmChatAttachmentSource.h"
#include "TolmMac/Chat/TolmChatServing.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>

namespace tolm {

// The state of the signed-in account's chats for the chat pages: the thread list, the open chat's history,
// the composer's draft and attachments, the running reply and the activity of computer tasks. Used on the
// GUI thread only. Results that arrive after the user moved on (another account, another chat, a reply
// started or stopped) are recognised by UUID tokens and dropped.
class TolmChatStore : public QObject {
    Q_OBJECT

public:
    using TimeZoneSource = std::function<QTimeZone()>;

    static constexpr int attachmentLimit = 3;
    static constexpr qsizetype draftLimitUnits = 4000;
    static constexpr qsizetype titleCharacters = 80;
    // The sequence number of a message the service has not confirmed yet; it sorts after every other.
    static constexpr qint64 unconfirmedSeq = std::numeric_limits<qint64>::max();

    TolmChatStore(std::shared_ptr<TolmChatServing> client, const Clock& clock, QObject* parent = nullptr);
    ~TolmChatStore() override;

    // Seams: the time zone written into sent messages (the system's by default) and where attachments are
    // prepared (a thread pool by default).
    void setTimeZoneSource(TimeZoneSource source) { m_timeZone = std::move(source); }
    void setAttachmentPreparer(std::shared_ptr<ChatAttachmentPreparer> preparer) {
        m_preparer = std::move(preparer);
    }

    // Observable state in slices, each with its notify signal, emitted only when a write changes a value
    // of the slice: the thread list (`threadsChanged`), the open chat's id and history (`selectedIDChanged`,
    // `messagesChanged`, and `messageChanged` for one message changed in place), its error (`errorChanged`),
    // the running reply (`replyChanged`), task activity
    // (`taskFeedsChanged`) and the composer (`composerChanged`).
    const QList<TolmChatThread>& threads() const { return m_threads; }
    const QList<TolmChatMessage>& messages() const { return m_messages; }
    // Counts the lists of messages set; a message changed in place keeps the count.
    quint64 messagesRevision() const { return m_messagesRevision; }
    const QString& selectedID() const { return m_selectedID; }
    const std::optional<QString>& nextCursor() const { return m_nextCursor; }
    bool loadingThreads() const { return m_loadingThreads; }
    bool loadingMessages() const { return m_loadingMessages; }
    bool hasOlder() const { return m_hasOlder; }
    bool historyReady() const { return m_historyReady; }
    bool sending() const { return m_sending; }
    const QString& activity() const { return m_activity; }
    const QHash<QString, TolmComputerTaskFeed>& taskFeeds() const { return m_taskFeeds; }
    const std::optional<QString>& listError() const { return m_listError; }
    const std::optional<QString>& error() const { return m_error; }
    const QString& draft() const { return m_draft; }
    const QList<TolmChatAttachment>& attachments() const { return m_attachments; }
    bool preparingAttachments() const { return m_preparingAttachments; }
    const std::optional<QString>& attachmentError() const { return m_attachmentError; }

    // The composer's text binding.
    void setDraft(const QString& draft) { assign(m_draft, draft, &TolmChatStore::composerChanged); }
    // The composer dismisses the attachment failure by setting none.
    void setAttachmentError(std::optional<QString> error) {
        assign(m_attachmentError, std::move(error), &TolmChatStore::composerChanged);
    }
    // The token of the moment the user started choosing attachments; handed back to `addAttachments`.
    QUuid selection() const { return m_selection; }

    QString title() const;
    bool canSend() const;
    bool canRetry() const;
    bool canAttach() const;

    // Serves that user from now on, or nobody; forgets everything of the previous one.
    void reset(std::optional<QString> user);
    void newChat();
    QCoro::Task<> select(TolmChatThread thread);
    QCoro::Task<> refreshMessages(bool older);
    QCoro::Task<> refreshThreads(bool more);
    // One page of the service's thread search; the store keeps nothing of it. Throws `Cancelled` without a
    // signed-in user, when the caller cancelled, when a newer search superseded it or when the answer arrives
    // after the account changed, else what the service threw.
    QCoro::Task<TolmChatPage> searchThreads(QString query, std::optional<QString> cursor,
                                            std::stop_token cancellation = {});

    void send();
    void retry();
    void stop();

    // Refreshes one computer task's activity: the given one, or the one most in need of a refresh.
    QCoro::Task<> refreshTaskActivity(std::optional<TolmComputerTaskReference> reference);

    void addAttachments(QList<TolmChatAttachmentSource> sources, QUuid context);
    void removeAttachment(const QString& id);

    // The sentence shown for a failure.
    static QString message(const std::exception_ptr& error);

    static const QString thinking;
    static const QString stoppedText;
    static const QString tooManyAttachments;
    static const QString taskActivityFailed;
    static const QString attachmentsOnlyText;

Q_SIGNALS:
    // threads, nextCursor, loadingThreads, listError
    void threadsChanged();
    void selectedIDChanged();
    // messages, loadingMessages, hasOlder, historyReady
    void messagesChanged();
    // One message of the history changed where it is (a running reply's text, sources, tool calls or
    // phone-only details); the list is otherwise the same and `messagesChanged` is not emitted for it.
    void messageChanged(const QString& id);
    void errorChanged();
    // sending, activity
    void replyChanged();
    void taskFeedsChanged();
    // draft, attachments, preparingAttachments, attachmentError
    void composerChanged();

private:
    // A running operation that can be asked to stop; its late result is then dropped.
    struct Job {
        std::stop_source stop;
        void cancel() { stop.request_stop(); }
        bool cancelled() const { return stop.stop_requested(); }
    };

    struct Draft {
        QString text;
        QList<TolmChatAttachment> attachments;
        // A message whose reply failed before the service confirmed it, kept for a retry when the user
        // comes back to the chat.
        std::optional<TolmChatSend> unsent;
        std::optional<TolmChatMessage> unsentMessage;
    };

    template <typename T> void assign(T& field, T value, void (TolmChatStore::*notify)()) {
        if (field == value) {
            return;
        }
        field = std::move(value);
        Q_EMIT(this->*notify)();
    }
    void setMessages(QList<TolmChatMessage> messages);
    void setTaskFeeds(QHash<QString, TolmComputerTaskFeed> feeds);
    void storeFeed(const QString& key, const TolmComputerTaskFeed& feed);

    bool isNewLocalChat() const;
    bool hasUnsentMessage(const QString& chat) const;
    // The shown copy of the message being retried while the service has not confirmed it, if any.
    std::optional<TolmChatMessage> unconfirmedRetryMessage() const;
    bool neverReachedService() const;
    void leaveSelectedChat();
    void cancelAttachmentPreparation();
    void clearTaskActivity();
    static void cancel(const std::shared_ptr<Job>& job);

    void mergeNewest(const QList<TolmChatMessage>& page);
    void mergeOlder(const QList<TolmChatMessage>& page);

    void begin(TolmChatSend body);
    QCoro::Task<> runReply(QString thread, TolmChatSend body, QUuid epoch, QUuid view,
                           std::shared_ptr<Job> job);
    static QCoro::Task<> deliver(QPointer<TolmChatStore> store, TolmChatEvent event, QUuid epoch, QUuid view,
                                 QString clientID);
    void receive(const TolmChatEvent& event, QUuid epoch, QUuid view, const QString& clientID);
    // The running reply's events that change only the reply.
    void receiveInPlace(const TolmChatEvent& event);
    // The broken-off reply stays once, no longer streaming.
    void markReplyFailed();

    QCoro::Task<> finishAttachments(QFuture<ChatAttachmentPreparer::Result> preparation,
                                    std::shared_ptr<Job> job, QUuid context);

    // Observable.
    QList<TolmChatThread> m_threads;
    QList<TolmChatMessage> m_messages;
    quint64 m_messagesRevision = 0;
    QString m_selectedID;
    std::optional<QString> m_nextCursor;
    bool m_loadingThreads = false;
    bool m_loadingMessages = false;
    bool m_hasOlder = false;
    bool m_historyReady = true;
    bool m_sending = false;
    QString m_activity;
    QHash<QString, TolmComputerTaskFeed> m_taskFeeds;
    std::optional<QString> m_listError;
    std::optional<QString> m_error;
    QString m_draft;
    QList<TolmChatAttachment> m_attachments;
    bool m_preparingAttachments = false;
    std::optional<QString> m_attachmentError;

    // Private.
    std::shared_ptr<TolmChatServing> m_client;
    const Clock& m_clock;
    TimeZoneSource m_timeZone;
    std::shared_ptr<ChatAttachmentPreparer> m_preparer;
    std::optional<QString> m_owner;
    QUuid m_generation;
    QUuid m_selection;
    std::shared_ptr<Job> m_listTask;
    std::shared_ptr<Job> m_historyTask;
    std::shared_ptr<Job> m_searchTask;
    std::shared_ptr<Job> m_sendTask;
    std::optional<TolmChatSend> m_retryBody;
    std::optional<QString> m_assistantID;
    // Where the running reply was last found in the history; -1 once the history is another list.
    qsizetype m_replyIndex = -1;
    QHash<QString, Draft> m_drafts;
    std::shared_ptr<Job> m_attachmentTask;
    std::shared_ptr<Job> m_activityTask;
    QUuid m_activityRequest;
};

} // namespace tolm
