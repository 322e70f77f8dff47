/*
 * Holds one user's chat state: the thread list, the selected chat's messages, the composer with
 * its saved drafts, the reply being streamed and the computer-task feeds. A message goes from
 * send() or retry() through begin() to runReply(), whose events come back through receive(); once
 * the reply ends, the history and then the thread list are loaded again. The chat operations note
 * m_generation, m_selection or both, and a Job, before they wait, and drop their result if these
 * no longer match afterwards. reset() replaces both tokens for a new owner, while leaving a chat
 * or starting a reply replaces only m_selection. leaveSelectedChat() has to run before the
 * selected id, messages or composer change, because it files them under the old id for select() to
 * restore.
 */
#include "TolmMac/Chat/TolmChatStore.h"

#include "TolmCore/Error.h"
#include "TolmCore/Failure.h"
#include "TolmCore/Text.h"
#include "TolmCore/UuidText.h"
#include "TolmMac/Backend/BackendError.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/Support/HttpTransport.h"

#include <QSet>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace tolm {

const QString TolmChatStore::thinking = QStringLiteral("Thinking…");
const QString TolmChatStore::stoppedText =
    QStringLiteral("Reply stopped. Refresh to check the saved response.");
const QString TolmChatStore::tooManyAttachments =
    QStringLiteral("You can attach up to three files per message.");
const QString TolmChatStore::taskActivityFailed =
    QStringLiteral("Could not refresh task activity. Use Refresh to try again.");
const QString TolmChatStore::attachmentsOnlyText = QStringLiteral("Please review these attachments.");

namespace {

// Doubles as the mark of an untitled chat: title() looks for something better while a thread still
// carries this text.
const QString newChatTitle = QStringLiteral("New chat");
const QString textKind = QStringLiteral("text");
const QString unreadableBatch = QStringLiteral("These files could not be attached. Try again.");

// Tokens are only compared for equality. Replacing one is enough to make every holder of the old
// value stale.
QUuid freshToken() {
    return QUuid::createUuid();
}

// The thread with this id in the list, or nothing.
const TolmChatThread* findThread(const QList<TolmChatThread>& threads, const QString& id) {
    const auto found = std::find_if(threads.begin(), threads.end(),
                                    [&id](const TolmChatThread& thread) { return thread.id == id; });
    // The pointer leads into the list's own storage, so it is good only until that list is changed
    // or destroyed.
    return found == threads.end() ? nullptr : &*found;
}

// Rethrowing is the way to reach the type inside an exception_ptr. Errors other than BackendError,
// such as a lost connection, give false, so they do not make refreshMessages() empty the chat.
bool marksGoneChat(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const BackendError& backend) {
        return backend.status() == 403 || backend.status() == 404 || backend.status() == 410;
    } catch (...) {
        return false;
    }
}

} // namespace

// The store begins on a local chat with an id made here, before the service knows of it. No owner
// is set; reset() supplies one.
TolmChatStore::TolmChatStore(std::shared_ptr<TolmChatServing> client, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_selectedID(UuidText::createLowercase())
    , m_activity(thinking)
    , m_client(std::move(client))
    , m_clock(clock)
    , m_timeZone([] { return QTimeZone::systemTimeZone(); })
    , m_preparer(std::make_shared<ThreadPoolAttachmentPreparer>())
    , m_generation(freshToken())
    , m_selection(freshToken())
    , m_activityRequest(freshToken()) {}

TolmChatStore::~TolmChatStore() {
    // Nobody is left to receive their results; stop the network and image work.
    for (const auto& job :
         {m_listTask, m_historyTask, m_searchTask, m_sendTask, m_attachmentTask, m_activityTask}) {
        cancel(job);
    }
}

// Accepts null, as a job may not have been started yet. The coroutine holding the job still
// resumes and has to check cancelled() before it touches the store.
void TolmChatStore::cancel(const std::shared_ptr<Job>& job) {
    if (job) {
        job->cancel();
    }
}

// Replaces the whole list. An equal list changes neither the revision nor the cached reply index
// and emits nothing; edits inside the streamed reply bypass this and emit messageChanged()
// instead.
void TolmChatStore::setMessages(QList<TolmChatMessage> messages) {
    if (m_messages == messages) {
        return;
    }
    m_messages = std::move(messages);
    ++m_messagesRevision;
    // Positions may have shifted, so receiveInPlace() must look the reply up again.
    m_replyIndex = -1;
    Q_EMIT messagesChanged();
}

void TolmChatStore::setTaskFeeds(QHash<QString, TolmComputerTaskFeed> feeds) {
    assign(m_taskFeeds, std::move(feeds), &TolmChatStore::taskFeedsChanged);
}

// Changes one entry without rebuilding the hash, and stays silent when the stored feed is already
// equal.
void TolmChatStore::storeFeed(const QString& key, const TolmComputerTaskFeed& feed) {
    const auto stored = m_taskFeeds.constFind(key);
    if (stored != m_taskFeeds.constEnd() && *stored == feed) {
        return;
    }
    m_taskFeeds.insert(key, feed);
    Q_EMIT taskFeedsChanged();
}

QString TolmChatStore::message(const std::exception_ptr& error) {
    if (Failure::isCancellation(error)) {
        return QStringLiteral("The request was cancelled.");
    }
    return Failure::sentence(error,
                             QStringLiteral("Something went wrong. Refresh this chat before trying again."));
}

// Derived values

QString TolmChatStore::title() const {
    // Three sources in order: the listed thread's title, the start of the first user message, then
    // the plain placeholder. The placeholder is recognised whatever its case, so a thread titled
    // "new chat" whose first user message is "Plan a trip" is named after that message.
    QString candidate = newChatTitle;
    if (const TolmChatThread* thread = findThread(m_threads, m_selectedID)) {
        candidate = thread->displayTitle();
    }
    if (candidate.toLower() != newChatTitle.toLower()) {
        return candidate;
    }
    for (const TolmChatMessage& message : m_messages) {
        if (message.role == TolmChatRole::user) {
            return Text::graphemePrefix(message.content.text, titleCharacters);
        }
    }
    return candidate;
}

// Attachments alone are enough, since send() then supplies a text. The limit counts the untrimmed
// draft in UTF-16 units, so surrounding spaces count and an emoji outside the basic plane counts
// as two.
bool TolmChatStore::canSend() const {
    return m_owner && m_historyReady && !m_sending && !m_preparingAttachments &&
           (!Text::trimmedWhitespaceAndNewlines(m_draft).isEmpty() || !m_attachments.isEmpty()) &&
           m_draft.size() <= draftLimitUnits;
}

// The owner is not tested here: reset() drops m_retryBody when it changes the owner.
bool TolmChatStore::canRetry() const {
    return m_retryBody && !m_sending && !m_preparingAttachments && m_historyReady;
}

bool TolmChatStore::canAttach() const {
    return m_owner && m_historyReady && !m_sending && !m_preparingAttachments &&
           m_attachments.size() < attachmentLimit;
}

// Such a chat has nothing to fetch, so refreshMessages() skips it. The first message sent makes
// this false, which lets the history load after the reply go ahead.
bool TolmChatStore::isNewLocalChat() const {
    return !findThread(m_threads, m_selectedID) && m_messages.isEmpty();
}

// A chat whose only messages are the user's own, none of them acknowledged: the service may never have
// created it, so its answer "not found" says nothing about the text shown.
bool TolmChatStore::neverReachedService() const {
    // all_of is true for an empty list, so without the first test a chat showing nothing would
    // count as one the service never saw.
    return !m_messages.isEmpty() &&
           std::all_of(m_messages.begin(), m_messages.end(), [](const TolmChatMessage& message) {
               return message.seq == unconfirmedSeq && message.role == TolmChatRole::user &&
                      message.status == TolmChatStatus::pending;
           });
}

bool TolmChatStore::hasUnsentMessage(const QString& chat) const {
    // Looks only at saved drafts. The selected chat's pending message lives in m_retryBody, which
    // is why refreshThreads() keeps the selected chat by its id.
    const auto saved = m_drafts.constFind(chat);
    return saved != m_drafts.constEnd() && saved->unsent;
}

// Finds the shown message that belongs to m_retryBody while it is still pending. After a "start"
// event with a user message id has marked it complete, or a history page has replaced it, there is
// nothing left to save for later.
std::optional<TolmChatMessage> TolmChatStore::unconfirmedRetryMessage() const {
    if (!m_retryBody) {
        return std::nullopt;
    }
    for (const TolmChatMessage& message : m_messages) {
        if (message.clientMessageId == m_retryBody->clientMessageId && message.seq == unconfirmedSeq &&
            message.status == TolmChatStatus::pending) {
            return message;
        }
    }
    return std::nullopt;
}

// Reset, selection

void TolmChatStore::cancelAttachmentPreparation() {
    cancel(m_attachmentTask);
    m_attachmentTask.reset();
    // The flag has to be cleared here: finishAttachments() returns early for a cancelled job and
    // leaves it as it is.
    assign(m_preparingAttachments, false, &TolmChatStore::composerChanged);
    assign(m_attachmentError, std::optional<QString>(), &TolmChatStore::composerChanged);
}

void TolmChatStore::clearTaskActivity() {
    cancel(m_activityTask);
    m_activityTask.reset();
    // With a new request token, a read still under way skips its cleanup and so cannot clear the
    // job of a read started later.
    m_activityRequest = freshToken();
    setTaskFeeds({});
}

// Used for signing in and out. Without a user, send(), the refreshes and addAttachments() return
// at their guards.
void TolmChatStore::reset(std::optional<QString> user) {
    clearTaskActivity();
    cancel(m_listTask);
    cancel(m_historyTask);
    cancel(m_searchTask);
    cancel(m_sendTask);
    cancelAttachmentPreparation();
    // Both tokens change before the state is emptied, so an operation that resumes later finds
    // itself stale and cannot write the former owner's data into the new state.
    m_generation = freshToken();
    m_selection = freshToken();
    m_owner = std::move(user);
    assign(m_threads, QList<TolmChatThread>(), &TolmChatStore::threadsChanged);
    setMessages({});
    assign(m_draft, QString(), &TolmChatStore::composerChanged);
    assign(m_attachments, QList<TolmChatAttachment>(), &TolmChatStore::composerChanged);
    m_drafts.clear();
    assign(m_nextCursor, std::optional<QString>(), &TolmChatStore::threadsChanged);
    assign(m_selectedID, UuidText::createLowercase(), &TolmChatStore::selectedIDChanged);
    // Operations that find themselves stale return without lowering their flags. Each flag is
    // therefore lowered here, or the next load would stop at its own guard.
    assign(m_loadingThreads, false, &TolmChatStore::threadsChanged);
    assign(m_loadingMessages, false, &TolmChatStore::messagesChanged);
    assign(m_sending, false, &TolmChatStore::replyChanged);
    assign(m_hasOlder, false, &TolmChatStore::messagesChanged);
    // A new local chat has no history to wait for, so the composer is usable at once.
    assign(m_historyReady, true, &TolmChatStore::messagesChanged);
    assign(m_listError, std::optional<QString>(), &TolmChatStore::threadsChanged);
    assign(m_error, std::optional<QString>(), &TolmChatStore::errorChanged);
    m_retryBody.reset();
    m_assistantID.reset();
}

void TolmChatStore::leaveSelectedChat() {
    clearTaskActivity();
    cancelAttachmentPreparation();
    cancel(m_historyTask);
    // A history page or a batch of files still on its way for this chat is now ignored when it
    // arrives.
    m_selection = freshToken();
    Draft saved{m_draft, m_attachments, std::nullopt, std::nullopt};
    // A message the service never confirmed stays recoverable in its own chat until it is sent or the user
    // signs out; a chat the service never created stays listed so that the user can come back to it.
    if (const std::optional<TolmChatMessage> unsent = unconfirmedRetryMessage()) {
        saved.unsent = m_retryBody;
        saved.unsentMessage = unsent;
        if (!findThread(m_threads, m_selectedID)) {
            TolmChatThread local;
            local.id = m_selectedID;
            local.title = Text::graphemePrefix(unsent->content.text, titleCharacters);
            QList<TolmChatThread> threads = m_threads;
            threads.append(local);
            assign(m_threads, std::move(threads), &TolmChatStore::threadsChanged);
        }
    }
    // Stored even when empty: the insert replaces an earlier entry, so an unsent message that has
    // since been confirmed does not come back.
    m_drafts.insert(m_selectedID, saved);
}

// Refused while a reply is streaming, since leaving replaces m_selection and the rest of the reply
// would be dropped.
void TolmChatStore::newChat() {
    if (m_sending) {
        return;
    }
    leaveSelectedChat();
    assign(m_selectedID, UuidText::createLowercase(), &TolmChatStore::selectedIDChanged);
    setMessages({});
    assign(m_draft, QString(), &TolmChatStore::composerChanged);
    assign(m_attachments, QList<TolmChatAttachment>(), &TolmChatStore::composerChanged);
    assign(m_error, std::optional<QString>(), &TolmChatStore::errorChanged);
    m_retryBody.reset();
    assign(m_hasOlder, false, &TolmChatStore::messagesChanged);
    assign(m_loadingMessages, false, &TolmChatStore::messagesChanged);
    assign(m_historyReady, true, &TolmChatStore::messagesChanged);
}

QCoro::Task<> TolmChatStore::select(TolmChatThread thread) {
    if (m_sending || thread.id == m_selectedID) {
        co_return;
    }
    leaveSelectedChat();
    // A thread picked from search results may not be among the loaded ones. Unlisted and without
    // messages, it would pass for a new local chat and refreshMessages() would return without
    // loading it.
    if (!findThread(m_threads, thread.id)) {
        QList<TolmChatThread> threads = m_threads;
        threads.append(thread);
        assign(m_threads, std::move(threads), &TolmChatStore::threadsChanged);
    }
    assign(m_selectedID, thread.id, &TolmChatStore::selectedIDChanged);
    // A chat without a saved draft yields an empty one, which clears the composer and m_retryBody
    // below.
    const Draft saved = m_drafts.value(thread.id);
    setMessages(saved.unsentMessage ? QList<TolmChatMessage>{*saved.unsentMessage}
                                    : QList<TolmChatMessage>());
    assign(m_draft, saved.text, &TolmChatStore::composerChanged);
    assign(m_attachments, saved.attachments, &TolmChatStore::composerChanged);
    assign(m_error, std::optional<QString>(), &TolmChatStore::errorChanged);
    m_retryBody = saved.unsent;
    assign(m_hasOlder, false, &TolmChatStore::messagesChanged);
    // The load cancelled on leaving does not lower this flag itself, and refreshMessages() returns
    // at once while it is set.
    assign(m_loadingMessages, false, &TolmChatStore::messagesChanged);
    // Sending, retrying and attaching stay blocked until the history has loaded or the service
    // turns out not to know the chat yet.
    assign(m_historyReady, false, &TolmChatStore::messagesChanged);
    co_await refreshMessages(false);
}

// History

QCoro::Task<> TolmChatStore::refreshMessages(bool older) {
    if (!m_owner || m_sending || m_loadingMessages || isNewLocalChat()) {
        co_return;
    }
    // Copies taken before the wait. The members may name another owner or chat by the time the
    // page arrives.
    const QUuid generation = m_generation;
    const QUuid selection = m_selection;
    const QString thread = m_selectedID;
    std::optional<qint64> boundary;
    if (older) {
        // The lowest positive sequence number already loaded becomes the boundary: with 41, 42 and
        // 43 shown, the page asked for holds messages below 41. Without a numbered message there
        // is no place to continue from.
        for (const TolmChatMessage& message : m_messages) {
            if (message.seq > 0 && (!boundary || message.seq < *boundary)) {
                boundary = message.seq;
            }
        }
        if (!boundary || !m_hasOlder) {
            co_return;
        }
    }
    // Raised before the first suspension, so a second call made during the wait returns at the
    // guard.
    assign(m_loadingMessages, true, &TolmChatStore::messagesChanged);
    auto job = std::make_shared<Job>();
    m_historyTask = job;

    // The store may be destroyed during the wait. The QPointer then turns null, and the copied
    // shared_ptr keeps the client alive until the request has ended.
    QPointer<TolmChatStore> self(this);
    const std::shared_ptr<TolmChatServing> client = m_client;
    QList<TolmChatMessage> page;
    std::exception_ptr failure;
    try {
        page = co_await client->messages(thread, boundary, job->stop.get_token());
    } catch (...) {
        // Kept rather than handled here, so that the checks below apply to success and failure
        // alike.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // The loading flag is left alone because it may already belong to a newer load; begin(),
    // newChat(), select() and reset() lower it themselves when they replace a token.
    if (m_generation != generation || m_selection != selection) {
        co_return;
    }
    if (!failure) {
        if (m_sending || job->cancelled()) {
            co_return;
        }
        if (older) {
            mergeOlder(page);
        } else {
            mergeNewest(page);
        }
        assign(m_historyReady, true, &TolmChatStore::messagesChanged);
        // While a message waits for retry, the sentence about its failed reply stays, even though
        // the history itself loaded well.
        if (!m_retryBody) {
            assign(m_error, std::optional<QString>(), &TolmChatStore::errorChanged);
        }
        assign(m_loadingMessages, false, &TolmChatStore::messagesChanged);
        co_return;
    }
    // A cancelled load shows no error and only lowers the loading flag. Other failures leave
    // m_historyReady as it was, so a chat just selected stays blocked until a later refresh gets
    // through.
    if (!job->cancelled() && !Failure::isCancellation(failure)) {
        // A 404 for a chat showing only one pending user message is unknown but not gone: the
        // message stays and can be retried. The same 404 for a chat with numbered messages is
        // gone, and they are cleared.
        const bool unknown = marksGoneChat(failure);
        const bool gone = unknown && !neverReachedService();
        // A failed reply's sentence stays until the reply is retried or the chat is left, unless the chat
        // itself is gone.
        if (!m_retryBody || gone) {
            assign(m_error, std::optional<QString>(message(failure)), &TolmChatStore::errorChanged);
        }
        if (gone) {
            setMessages({});
            // Keeps the user from writing into a chat that the service refuses or no longer has.
            assign(m_historyReady, false, &TolmChatStore::messagesChanged);
        } else if (unknown) {
            // The service has not created this chat yet: it has no history, only the message to send again.
            assign(m_historyReady, true, &TolmChatStore::messagesChanged);
        }
    }
    assign(m_loadingMessages, false, &TolmChatStore::messagesChanged);
}

// The page is authoritative from its first message upwards, so it must be in ascending order. With
// 5, 6, 7 and 8 loaded and a page of 7 and 9, messages 5 and 6 are kept, 7 is replaced, 8 is
// dropped and 9 is added. An empty page puts the boundary at 0.
void TolmChatStore::mergeNewest(const QList<TolmChatMessage>& page) {
    const qint64 boundary = page.isEmpty() ? 0 : page.first().seq;
    QSet<QString> pageIds;
    QSet<QString> pageClientIds;
    for (const TolmChatMessage& message : page) {
        pageIds.insert(message.id);
        // A message just sent carries its client message id as its own id until the service names
        // it. Matching on both ids keeps it from appearing twice.
        if (message.clientMessageId) {
            pageClientIds.insert(*message.clientMessageId);
        }
    }
    QList<TolmChatMessage> merged;
    bool keptOlder = false;
    for (const TolmChatMessage& message : m_messages) {
        const bool confirmed = pageIds.contains(message.id) ||
                               (message.clientMessageId && pageClientIds.contains(*message.clientMessageId));
        // Unconfirmed messages have no place in the numbering, so they go only when the page
        // contains them under one of their ids.
        if (confirmed || (message.seq >= boundary && message.seq != unconfirmedSeq)) {
            continue;
        }
        keptOlder = keptOlder || message.seq < boundary;
        merged.append(message);
    }
    merged.append(page);
    setMessages(TolmChatMessage::visible(merged));
    // When lower-numbered messages were kept, the length of the newest page says nothing about
    // what lies before them, so m_hasOlder stands.
    if (!keptOlder) {
        // A full page is taken as a sign of more. A chat of exactly 200 messages therefore offers
        // one further page, which comes back empty and makes mergeOlder() withdraw the offer.
        assign(m_hasOlder, page.size() == TolmChatServing::messagePageSize, &TolmChatStore::messagesChanged);
    }
}

// The page goes in front of the loaded messages. Where both hold the same id the loaded copy wins,
// because it may be newer than the page.
void TolmChatStore::mergeOlder(const QList<TolmChatMessage>& page) {
    QSet<QString> loadedIds;
    for (const TolmChatMessage& message : m_messages) {
        loadedIds.insert(message.id);
    }
    QList<TolmChatMessage> merged;
    for (const TolmChatMessage& message : page) {
        if (!loadedIds.contains(message.id)) {
            merged.append(message);
        }
    }
    merged.append(m_messages);
    setMessages(TolmChatMessage::visible(merged));
    assign(m_hasOlder, page.size() == TolmChatServing::messagePageSize, &TolmChatStore::messagesChanged);
}

// Threads and search

QCoro::Task<> TolmChatStore::refreshThreads(bool more) {
    if (!m_owner || m_loadingThreads || (more && !m_nextCursor)) {
        co_return;
    }
    // Only the owner matters here. The list is not tied to the selected chat, so changing chats
    // during the wait does not discard the page.
    const QUuid generation = m_generation;
    assign(m_loadingThreads, true, &TolmChatStore::threadsChanged);
    const std::optional<QString> cursor = more ? m_nextCursor : std::nullopt;
    auto job = std::make_shared<Job>();
    m_listTask = job;

    QPointer<TolmChatStore> self(this);
    const std::shared_ptr<TolmChatServing> client = m_client;
    TolmChatPage page;
    std::exception_ptr failure;
    try {
        page = co_await client->threads(cursor, job->stop.get_token());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_generation != generation) {
        co_return;
    }
    if (failure) {
        // On failure the threads and the cursor stay as they were, so the same page can be asked
        // for again.
        if (!job->cancelled() && !Failure::isCancellation(failure)) {
            assign(m_listError, std::optional<QString>(message(failure)), &TolmChatStore::threadsChanged);
        }
        assign(m_loadingThreads, false, &TolmChatStore::threadsChanged);
        co_return;
    }
    QList<TolmChatThread> threads;
    if (more) {
        threads = m_threads;
        // A thread can move between pages while the user scrolls; the entry already listed is kept
        // and the repeat skipped.
        for (const TolmChatThread& thread : page.threads) {
            if (!findThread(threads, thread.id)) {
                threads.append(thread);
            }
        }
    } else {
        // The selected chat, and chats holding a message for retry, stay listed when they fell off the page.
        threads = page.threads;
        for (const TolmChatThread& listed : m_threads) {
            const bool kept = listed.id == m_selectedID || hasUnsentMessage(listed.id);
            if (kept && !findThread(threads, listed.id)) {
                threads.append(listed);
            }
        }
    }
    assign(m_threads, std::move(threads), &TolmChatStore::threadsChanged);
    // A plain refresh also moves the cursor back to the end of the first page, in step with the
    // list, which has just lost the other threads from further pages.
    assign(m_nextCursor, page.nextCursor, &TolmChatStore::threadsChanged);
    assign(m_listError, std::optional<QString>(), &TolmChatStore::threadsChanged);
    assign(m_loadingThreads, false, &TolmChatStore::threadsChanged);
}

// The page goes to the caller and does not touch the thread list; select() adds a thread once it
// is chosen. Without an owner, or when superseded, the search ends by throwing Cancelled.
QCoro::Task<TolmChatPage> TolmChatStore::searchThreads(QString query, std::optional<QString> cursor,
                                                       std::stop_token cancellation) {
    if (!m_owner) {
        throw Cancelled();
    }
    // A newer search supersedes this one, and so does the caller's cancellation.
    cancel(m_searchTask);
    const auto job = std::make_shared<Job>();
    m_searchTask = job;
    // If the caller has already asked to stop, the callback runs right here and the request starts
    // with a stopped token. It lives in the coroutine's frame and so covers the whole wait.
    const std::stop_callback forward(cancellation, [job] { job->cancel(); });
    const QUuid generation = m_generation;
    QPointer<TolmChatStore> self(this);
    const std::shared_ptr<TolmChatServing> client = m_client;
    TolmChatPage page =
        co_await client->searchThreads(std::move(query), std::move(cursor), job->stop.get_token());
    // A page can still arrive after its search was superseded. Throwing keeps old results from
    // being shown under a newer query.
    if (!self || m_generation != generation || job->cancelled()) {
        throw Cancelled();
    }
    co_return page;
}

// Sending and the streamed reply

void TolmChatStore::send() {
    if (!canSend()) {
        return;
    }
    QString text = Text::trimmedWhitespaceAndNewlines(m_draft);
    if (text.isEmpty()) {
        // canSend() has let an empty text through only because there are attachments.
        text = attachmentsOnlyText;
    }
    TolmChatSend body = TolmChatSend::make(text, m_attachments, m_clock.nowMilliseconds(), m_timeZone());
    const QString clientID = body.clientMessageId;

    // Shown at once, before the service answers. The "start" event gives it the service's id, and
    // the history load after the reply replaces it with the stored message and its sequence
    // number.
    TolmChatMessage optimistic;
    optimistic.id = clientID;
    optimistic.seq = unconfirmedSeq;
    optimistic.role = TolmChatRole::user;
    optimistic.kind = textKind;
    optimistic.content.text = body.text;
    optimistic.content.attachments = m_attachments;
    optimistic.status = TolmChatStatus::pending;
    optimistic.clientMessageId = clientID;

    // The composer is emptied only after the body and the shown message have taken their copies.
    assign(m_draft, QString(), &TolmChatStore::composerChanged);
    assign(m_attachments, QList<TolmChatAttachment>(), &TolmChatStore::composerChanged);
    assign(m_attachmentError, std::optional<QString>(), &TolmChatStore::composerChanged);
    // An entry saved when this chat was last left may hold an earlier unsent message, which would
    // go on counting as unsent.
    m_drafts.remove(m_selectedID);
    QList<TolmChatMessage> messages = m_messages;
    messages.append(optimistic);
    setMessages(std::move(messages));
    begin(std::move(body));
}

void TolmChatStore::retry() {
    if (!m_retryBody || m_sending || m_preparingAttachments || !m_historyReady) {
        return;
    }
    // The same body goes out with the same client message id, so the message already shown is
    // matched again and no second one is added.
    begin(*m_retryBody);
}

// Callers must have checked that nothing is being sent. The body may be new or a repeat; the
// user's message is already in the list either way.
void TolmChatStore::begin(TolmChatSend body) {
    // A page arriving in the middle of the reply could replace messages the reply depends on.
    // runReply() loads the history again at the end.
    cancel(m_historyTask);
    assign(m_loadingMessages, false, &TolmChatStore::messagesChanged);
    // A reply that ended without the service keeping it cannot be placed among later messages, and a retry
    // answers it again: it gives way to the new reply.
    QList<TolmChatMessage> messages = m_messages;
    const auto ended = [](const TolmChatMessage& message) {
        return message.role == TolmChatRole::assistant && message.seq == unconfirmedSeq &&
               (message.status == TolmChatStatus::failed || message.status == TolmChatStatus::interrupted);
    };
    if (messages.removeIf(ended) > 0) {
        setMessages(std::move(messages));
    }
    // From here on only this reply's events match. Loads, task reads and file picks begun under
    // the old token are ignored.
    m_selection = freshToken();
    const QUuid epoch = m_generation;
    const QUuid view = m_selection;
    const QString thread = m_selectedID;
    assign(m_sending, true, &TolmChatStore::replyChanged);
    assign(m_error, std::optional<QString>(), &TolmChatStore::errorChanged);
    assign(m_activity, thinking, &TolmChatStore::replyChanged);
    // Kept from the start, so that a failure, or a stop before the reply begins, leaves something
    // to send again. It is copied before the body is moved into the task below.
    m_retryBody = body;
    m_assistantID.reset();
    auto job = std::make_shared<Job>();
    m_sendTask = job;
    runDetached(this, [this, thread, body = std::move(body), epoch, view, job = std::move(job)]() mutable {
        return runReply(thread, std::move(body), epoch, view, std::move(job));
    });
}

// A coroutine whose arguments are all taken by value, so they live in its own frame and do not
// depend on the lambda that called it. Events for a destroyed store are dropped.
QCoro::Task<> TolmChatStore::deliver(QPointer<TolmChatStore> store, TolmChatEvent event, QUuid epoch,
                                     QUuid view, QString clientID) {
    if (store) {
        store->receive(event, epoch, view, clientID);
    }
    co_return;
}

QCoro::Task<> TolmChatStore::runReply(QString thread, TolmChatSend body, QUuid epoch, QUuid view,
                                      std::shared_ptr<Job> job) {
    QPointer<TolmChatStore> self(this);
    const std::shared_ptr<TolmChatServing> client = m_client;
    const QString clientID = body.clientMessageId;
    TolmChatServing::Receive receive = [self, epoch, view, clientID](TolmChatEvent event) {
        return deliver(self, std::move(event), epoch, view, clientID);
    };
    std::exception_ptr failure;
    try {
        co_await client->send(thread, std::move(body), std::move(receive), job->stop.get_token());
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first, because the other checks read members of the store.
    const auto current = [&] {
        return self && m_generation == epoch && m_selection == view && !job->cancelled();
    };
    // stop() and reset() have already set the sending flag and the error for a reply they ended,
    // so nothing is left to do.
    if (!current()) {
        co_return;
    }
    if (failure) {
        // m_retryBody stays set, which enables retry() and also keeps the history load below from
        // clearing this sentence.
        assign(m_error, std::optional<QString>(message(failure)), &TolmChatStore::errorChanged);
        markReplyFailed();
    } else {
        m_retryBody.reset();
    }
    // Must come before the refresh, which returns at once while a reply is being sent.
    assign(m_sending, false, &TolmChatStore::replyChanged);
    co_await refreshMessages(false);
    if (!self) {
        // The store may have been destroyed during that wait as well.
        co_return;
    }
    co_await refreshThreads(false);
}

// "start" and "done" work on a copy of the list and publish it through setMessages(); the other
// events, which can be many, are applied in place. Events that arrive after stop() or for another
// chat are ignored.
void TolmChatStore::receive(const TolmChatEvent& event, QUuid epoch, QUuid view, const QString& clientID) {
    if (m_generation != epoch || m_selection != view || !m_sending) {
        return;
    }
    if (event.type != TolmChatEventType::start && event.type != TolmChatEventType::done) {
        receiveInPlace(event);
        return;
    }
    QList<TolmChatMessage> messages = m_messages;
    bool touched = false;
    if (event.type == TolmChatEventType::start) {
        if (event.userMessageId) {
            for (TolmChatMessage& message : messages) {
                if (message.clientMessageId == clientID) {
                    // The service now has the message, so it stops counting as unsent. Its
                    // sequence number stays unconfirmed until a history page brings the real one.
                    message.id = *event.userMessageId;
                    message.status = TolmChatStatus::complete;
                    break;
                }
            }
        }
        // When the service names no reply id, a local one is made so that later events still have
        // a message to go to.
        m_assistantID = event.assistantMessageId.value_or(UuidText::createLowercase());
        TolmChatMessage placeholder;
        placeholder.id = *m_assistantID;
        placeholder.seq = unconfirmedSeq;
        placeholder.role = TolmChatRole::assistant;
        placeholder.kind = textKind;
        placeholder.status = TolmChatStatus::streaming;
        messages.append(placeholder);
        touched = true;
    }
    if (event.type == TolmChatEventType::status && event.label && !event.label->isEmpty()) {
        assign(m_activity, *event.label, &TolmChatStore::replyChanged);
    }
    // Searched only after the placeholder was appended, since appending can move the elements and
    // invalidate iterators.
    const auto reply =
        m_assistantID
            ? std::find_if(messages.begin(), messages.end(),
                           [this](const TolmChatMessage& message) { return message.id == *m_assistantID; })
            : messages.end();
    if (reply != messages.end()) {
        TolmChatMessage::Content& content = reply->content;
        if (event.type == TolmChatEventType::status) {
            if (event.activity && event.toolCallId) {
                const auto call = std::find_if(
                    content.toolCalls.begin(), content.toolCalls.end(),
                    [&event](const TolmChatToolCall& toolCall) { return toolCall.id == *event.toolCallId; });
                if (call == content.toolCalls.end()) {
                    content.toolCalls.append(TolmChatToolCall{*event.toolCallId, event.activity});
                } else if (!call->activity) {
                    call->activity = event.activity;
                }
                touched = true;
            }
        } else if (event.type == TolmChatEventType::delta) {
            content.text += event.text.value_or(QString());
            touched = true;
        } else if (event.type == TolmChatEventType::sources) {
            content.sources = event.items.value_or(QList<TolmChatSource>());
            touched = true;
        } else if (event.type == TolmChatEventType::connectionCards ||
                   event.type == TolmChatEventType::memoryApproval ||
                   event.type == TolmChatEventType::actions || event.type == TolmChatEventType::website ||
                   event.type == TolmChatEventType::answerActions) {
            content.phoneDetails = true;
            touched = true;
        } else if (event.type == TolmChatEventType::done) {
            reply->status = TolmChatStatus::complete;
            // "needs" marks phone-only details whenever the key is present, null included.
            if (event.needs) {
                content.phoneDetails = true;
            }
            touched = true;
        }
    }
    if (touched) {
        setMessages(std::move(messages));
    }
}

// Applies one event to the streamed reply and emits messageChanged() only if something really
// changed. The deltas "Hel" and "lo" give "Hello" and two signals, while the list revision stays
// the same.
void TolmChatStore::receiveInPlace(const TolmChatEvent& event) {
    if (event.type == TolmChatEventType::status && event.label && !event.label->isEmpty()) {
        assign(m_activity, *event.label, &TolmChatStore::replyChanged);
    }
    // A status label can arrive before the reply has started. It is shown as the activity, but
    // there is no message to change yet.
    if (!m_assistantID) {
        return;
    }
    // The reply is changed where it is, without copying the history; where it is, is looked up once per list.
    if (m_replyIndex < 0 || m_replyIndex >= m_messages.size() ||
        m_messages.at(m_replyIndex).id != *m_assistantID) {
        const auto reply =
            std::find_if(m_messages.cbegin(), m_messages.cend(),
                         [this](const TolmChatMessage& message) { return message.id == *m_assistantID; });
        m_replyIndex = reply == m_messages.cend() ? -1 : reply - m_messages.cbegin();
    }
    if (m_replyIndex < 0) {
        return;
    }
    const qsizetype index = m_replyIndex;
    // at() reads without detaching the shared list; the non-const operator[] is used only where
    // there is something to write.
    const TolmChatMessage::Content& current = m_messages.at(index).content;
    bool touched = false;
    if (event.type == TolmChatEventType::status) {
        if (event.activity && event.toolCallId) {
            const auto call = std::find_if(
                current.toolCalls.begin(), current.toolCalls.end(),
                [&event](const TolmChatToolCall& toolCall) { return toolCall.id == *event.toolCallId; });
            // Kept as an index, because writing through operator[] may detach the list and leave
            // the iterator pointing into the old copy.
            const qsizetype position = call - current.toolCalls.begin();
            if (call == current.toolCalls.end()) {
                m_messages[index].content.toolCalls.append(
                    TolmChatToolCall{*event.toolCallId, event.activity});
                touched = true;
            } else if (!call->activity) {
                m_messages[index].content.toolCalls[position].activity = event.activity;
                touched = true;
            }
        }
    } else if (event.type == TolmChatEventType::delta) {
        const QString text = event.text.value_or(QString());
        if (!text.isEmpty()) {
            m_messages[index].content.text += text;
            touched = true;
        }
    } else if (event.type == TolmChatEventType::sources) {
        // Each event carries the full set: it replaces the earlier sources, and an event without
        // items clears them.
        QList<TolmChatSource> sources = event.items.value_or(QList<TolmChatSource>());
        if (sources != current.sources) {
            m_messages[index].content.sources = std::move(sources);
            touched = true;
        }
    } else if (event.type == TolmChatEventType::connectionCards ||
               event.type == TolmChatEventType::memoryApproval || event.type == TolmChatEventType::actions ||
               event.type == TolmChatEventType::website || event.type == TolmChatEventType::answerActions) {
        // These five kinds of event share one flag, so only the first of them in a reply causes a
        // signal.
        if (!current.phoneDetails) {
            m_messages[index].content.phoneDetails = true;
            touched = true;
        }
    }
    if (touched) {
        Q_EMIT messageChanged(*m_assistantID);
    }
}

// Only a reply still streaming is marked; one already completed by "done" keeps its state if the
// request fails afterwards. begin() removes the failed reply when the message is retried.
void TolmChatStore::markReplyFailed() {
    if (!m_assistantID) {
        return;
    }
    QList<TolmChatMessage> messages = m_messages;
    for (TolmChatMessage& message : messages) {
        if (message.id == *m_assistantID && message.status == TolmChatStatus::streaming) {
            message.status = TolmChatStatus::failed;
            setMessages(std::move(messages));
            // The list has been moved from, so the loop must not go on.
            return;
        }
    }
}

void TolmChatStore::stop() {
    if (!m_sending) {
        return;
    }
    cancel(m_sendTask);
    // runReply() finds itself stale when it resumes and returns without touching anything, so the
    // flag and the sentence are set here.
    m_selection = freshToken();
    assign(m_sending, false, &TolmChatStore::replyChanged);
    assign(m_error, std::optional<QString>(stoppedText), &TolmChatStore::errorChanged);
    // Before the reply started, the message may never have reached the service: it stays and can be sent
    // again under the same client message id.
    if (m_assistantID) {
        // A reply that has started shows that the service received the message, so it is not
        // offered for sending again.
        m_retryBody.reset();
        QList<TolmChatMessage> messages = m_messages;
        for (TolmChatMessage& message : messages) {
            if (message.id == *m_assistantID) {
                message.status = TolmChatStatus::interrupted;
                setMessages(std::move(messages));
                break;
            }
        }
    }
}

// Computer-task activity

QCoro::Task<> TolmChatStore::refreshTaskActivity(std::optional<TolmComputerTaskReference> reference) {
    if (!m_owner || m_activityTask) {
        co_return;
    }
    QList<TolmComputerTaskReference> collected;
    QSet<QString> keys;
    // Walks from the newest message back and keeps the first reference found for each task id, so
    // the latest one wins.
    for (auto message = m_messages.crbegin(); message != m_messages.crend(); ++message) {
        for (const TolmComputerTaskReference& task : message->content.tasks()) {
            if (!keys.contains(task.id())) {
                keys.insert(task.id());
                collected.append(task);
            }
        }
    }
    std::optional<TolmComputerTaskReference> target;
    if (reference) {
        // The whole reference must match, not just its id. One that no longer equals the latest
        // for its task is ignored.
        const auto found = std::find(collected.begin(), collected.end(), *reference);
        if (found == collected.end()) {
            co_return;
        }
        target = *found;
    } else {
        std::optional<qint64> earliest;
        for (const TolmComputerTaskReference& candidate : collected) {
            const TolmComputerTaskFeed feed = m_taskFeeds.value(candidate.id());
            // A finished, unknown or disconnected task is not read again on its own, nor is one
            // with an error or one that has used up its reads. Naming the task explicitly skips
            // these tests.
            const bool settled =
                feed.snapshot && (feed.snapshot->finished() ||
                                  feed.snapshot->status == TolmComputerTaskSnapshot::Status::unknown ||
                                  !feed.snapshot->connected);
            if (feed.error || feed.reads >= TolmComputerTaskFeed::readLimit || settled) {
                continue;
            }
            // The smallest check time wins, so open tasks take turns: of 500, 200 and 900 the task
            // at 200 is read, then gets the current time and moves to the back. A tie goes to the
            // task from the newer message.
            if (!earliest || feed.checkedAt < *earliest) {
                earliest = feed.checkedAt;
                target = candidate;
            }
        }
        if (!target) {
            co_return;
        }
    }

    const QUuid epoch = m_generation;
    const QUuid view = m_selection;
    const QUuid request = freshToken();
    m_activityRequest = request;
    const QString key = target->id();
    TolmComputerTaskFeed feed = m_taskFeeds.value(key);
    if (reference) {
        // An explicit refresh gives the task a full allowance of automatic reads again.
        feed.reads = 0;
    }
    feed.loading = true;
    feed.error.reset();
    storeFeed(key, feed);
    auto job = std::make_shared<Job>();
    m_activityTask = job;

    QPointer<TolmChatStore> self(this);
    const std::shared_ptr<TolmChatServing> client = m_client;
    std::optional<TolmComputerTaskSnapshot> snapshot;
    bool failed = false;
    try {
        snapshot = co_await client->taskActivity(*target, job->stop.get_token());
    } catch (...) {
        failed = true;
    }
    if (!self) {
        co_return;
    }
    const bool current = m_generation == epoch && m_selection == view && !job->cancelled();
    if (current) {
        if (snapshot) {
            try {
                // Throws when the snapshot does not fit the reference. The previous snapshot then
                // stays in the feed beside the error.
                snapshot->validate(*target);
                feed.snapshot = std::move(snapshot);
            } catch (...) {
                feed.error = taskActivityFailed;
            }
        } else if (failed) {
            feed.error = taskActivityFailed;
        }
        feed.loading = false;
        feed.checkedAt = m_clock.nowMilliseconds();
        // Failed reads count as well, so the read limit covers attempts and not only successes.
        feed.reads += 1;
        storeFeed(key, feed);
    }
    // Runs for stale reads too. begin() and stop() replace m_selection but leave the feeds alone,
    // so without this the task would stay marked as loading and the held job would block later
    // reads. After clearTaskActivity() the token differs and nothing is touched.
    if (m_activityRequest == request) {
        m_activityTask.reset();
        if (m_taskFeeds.contains(key) && m_taskFeeds.value(key).loading) {
            TolmComputerTaskFeed settledFeed = m_taskFeeds.value(key);
            settledFeed.loading = false;
            storeFeed(key, settledFeed);
        }
    }
}

// Draft attachments

void TolmChatStore::addAttachments(QList<TolmChatAttachmentSource> sources, QUuid context) {
    if (context != m_selection || !m_owner || sources.isEmpty()) {
        return;
    }
    if (m_sending || m_preparingAttachments || !m_historyReady) {
        return;
    }
    // The batch is taken whole or not at all: with a limit of three and two files attached, adding
    // two more is refused and neither is taken.
    if (sources.size() + m_attachments.size() > attachmentLimit) {
        assign(m_attachmentError, std::optional<QString>(tooManyAttachments),
               &TolmChatStore::composerChanged);
        return;
    }
    assign(m_preparingAttachments, true, &TolmChatStore::composerChanged);
    assign(m_attachmentError, std::optional<QString>(), &TolmChatStore::composerChanged);
    auto job = std::make_shared<Job>();
    m_attachmentTask = job;
    QFuture<ChatAttachmentPreparer::Result> preparation =
        m_preparer->prepare(std::move(sources), job->stop.get_token());
    runDetached(this,
                [this, preparation, job, context] { return finishAttachments(preparation, job, context); });
}

QCoro::Task<> TolmChatStore::finishAttachments(QFuture<ChatAttachmentPreparer::Result> preparation,
                                               std::shared_ptr<Job> job, QUuid context) {
    QPointer<TolmChatStore> self(this);
    // Awaited as QFuture<void> to wait for the end without fetching a result, since a preparation
    // can end with none; that case is handled below.
    co_await QFuture<void>(preparation);
    if (!self) {
        co_return;
    }
    // The flag needs no care here: cancelAttachmentPreparation() has already lowered it, and
    // begin() is not reached while files are being prepared.
    if (m_selection != context || job->cancelled()) {
        co_return;
    }
    // A preparation that ended without its result failed on its own.
    ChatAttachmentPreparer::Result result =
        preparation.resultCount() > 0
            ? preparation.result()
            : ChatAttachmentPreparer::Result{{}, std::make_exception_ptr(Error(unreadableBatch))};
    // An error discards the whole batch, leaving the files attached earlier as they were.
    if (result.error) {
        assign(m_attachmentError, std::optional<QString>(message(result.error)),
               &TolmChatStore::composerChanged);
    } else {
        QList<TolmChatAttachment> attachments = m_attachments;
        attachments.append(result.attachments);
        assign(m_attachments, std::move(attachments), &TolmChatStore::composerChanged);
    }
    assign(m_preparingAttachments, false, &TolmChatStore::composerChanged);
    m_attachmentTask.reset();
}

// An unknown id removes nothing. The error is cleared either way, as a complaint about too many
// files may no longer hold.
void TolmChatStore::removeAttachment(const QString& id) {
    QList<TolmChatAttachment> attachments = m_attachments;
    attachments.removeIf([&id](const TolmChatAttachment& attachment) { return attachment.id == id; });
    assign(m_attachments, std::move(attachments), &TolmChatStore::composerChanged);
    assign(m_attachmentError, std::optional<QString>(), &TolmChatStore::composerChanged);
}

} // namespace tolm
