/*
 * Passes the page's reads and commands straight to the chat store, and turns the store's signals
 * into the page's own, coarser set. Six store signals lead to announce, which compares the store's
 * present values with the copies in m_seen and emits a signal for each group that differs. The
 * copies serve only this comparison; the getters read the store itself, so a listener finds
 * current values whichever signal woke it.
 */
#include "TolmMac/UI/Chat/TolmChatPageStore.h"

#include "TolmMac/Chat/TolmChatStore.h"

namespace tolm {

namespace {

// Stores the new value as it reports the difference, so the same change is not reported a second
// time.
template <typename T> bool update(T& seen, const T& now) {
    if (seen == now) {
        return false;
    }
    seen = now;
    return true;
}

} // namespace

TolmChatPageStore::TolmChatPageStore(TolmChatStore& store, QObject* parent)
    : ChatPageStore(parent)
    , m_store(store) {
    // Fills m_seen from the store before the connections are made and before an outside listener
    // can connect, so the first store signal reports only what changed since construction.
    announce();
    // The page's slices cut across the store's: the title follows the list and the history, whether a
    // message can be sent follows the draft, the history and the reply.
    for (auto signal :
         {&TolmChatStore::threadsChanged, &TolmChatStore::selectedIDChanged, &TolmChatStore::messagesChanged,
          &TolmChatStore::errorChanged, &TolmChatStore::replyChanged, &TolmChatStore::composerChanged}) {
        connect(&store, signal, this, &TolmChatPageStore::announce);
    }
    // Forwarded directly with no comparison against m_seen, so each of these signals from the
    // store reaches the page.
    connect(&store, &TolmChatStore::messageChanged, this, &ChatPageStore::messageChanged);
}

// All comparisons finish before the first signal goes out. A listener may call back into the store
// and so enter announce again; it then finds m_seen up to date and doesn't repeat the outer call's
// changes. One store signal can yield several here: a draft going from "" to "a" that also turns
// canSend true emits replyChanged and then draftChanged.
void TolmChatPageStore::announce() {
    bool threads = update(m_seen.threads, m_store.threads());
    // The |= matters: unlike ||, it runs every update even after one found a difference. A skipped
    // copy would stay old and cause a late, needless signal at the next call.
    threads |= update(m_seen.nextCursor, m_store.nextCursor());
    threads |= update(m_seen.loadingThreads, m_store.loadingThreads());
    threads |= update(m_seen.listError, m_store.listError());

    bool selection = update(m_seen.selectedID, m_store.selectedID());
    selection |= update(m_seen.title, m_store.title());

    // The store counts the lists it sets, so a changed history is found without reading every message.
    const bool messagesChanged = update(m_seen.messagesRevision, m_store.messagesRevision());

    bool history = update(m_seen.loadingMessages, m_store.loadingMessages());
    history |= update(m_seen.hasOlder, m_store.hasOlder());
    history |= update(m_seen.historyReady, m_store.historyReady());

    bool reply = update(m_seen.sending, m_store.sending());
    reply |= update(m_seen.activity, m_store.activity());
    reply |= update(m_seen.error, m_store.error());
    reply |= update(m_seen.canSend, m_store.canSend());
    reply |= update(m_seen.canRetry, m_store.canRetry());

    const bool draft = update(m_seen.draft, m_store.draft());

    // As with the history: the seen copy shares the store's list, so any change to it makes a new buffer.
    const QList<TolmChatAttachment>& prepared = m_store.attachments();
    // Compares buffers, not contents, so a list set anew with equal items counts as changed.
    // constData is used because it doesn't detach the list, which would break the sharing this
    // test depends on.
    bool attachments = prepared.size() != m_seen.attachments.size() ||
                       prepared.constData() != m_seen.attachments.constData();
    if (attachments) {
        m_seen.attachments = prepared;
    }
    attachments |= update(m_seen.preparingAttachments, m_store.preparingAttachments());
    attachments |= update(m_seen.attachmentError, m_store.attachmentError());
    attachments |= update(m_seen.canAttach, m_store.canAttach());

    if (threads) {
        Q_EMIT threadsChanged();
    }
    // Selection goes out before messages, so a listener can drop what it holds for the old chat
    // before it looks at the new list.
    if (selection) {
        Q_EMIT selectionChanged();
    }
    if (messagesChanged) {
        // The local flag has the same name as the signal and hides it, so the call needs this->.
        Q_EMIT this->messagesChanged();
    }
    if (history) {
        Q_EMIT historyChanged();
    }
    if (reply) {
        Q_EMIT replyChanged();
    }
    if (draft) {
        Q_EMIT draftChanged();
    }
    if (attachments) {
        Q_EMIT attachmentsChanged();
    }
}

// Returns a reference to the store's own list, not to the copy in m_seen; a caller that needs it
// past a change must copy it.
const QList<TolmChatThread>& TolmChatPageStore::threads() const {
    return m_store.threads();
}
std::optional<QString> TolmChatPageStore::nextCursor() const {
    return m_store.nextCursor();
}
bool TolmChatPageStore::loadingThreads() const {
    return m_store.loadingThreads();
}
std::optional<QString> TolmChatPageStore::listError() const {
    return m_store.listError();
}
QString TolmChatPageStore::selectedID() const {
    return m_store.selectedID();
}
QString TolmChatPageStore::title() const {
    return m_store.title();
}
const QList<TolmChatMessage>& TolmChatPageStore::messages() const {
    return m_store.messages();
}
bool TolmChatPageStore::loadingMessages() const {
    return m_store.loadingMessages();
}
bool TolmChatPageStore::hasOlder() const {
    return m_store.hasOlder();
}
bool TolmChatPageStore::historyReady() const {
    return m_store.historyReady();
}
bool TolmChatPageStore::sending() const {
    return m_store.sending();
}
QString TolmChatPageStore::activity() const {
    return m_store.activity();
}
std::optional<QString> TolmChatPageStore::error() const {
    return m_store.error();
}
QString TolmChatPageStore::draft() const {
    return m_store.draft();
}
// Emits nothing itself; the page hears of the new draft when a store signal leads to announce.
void TolmChatPageStore::setDraft(const QString& draft) {
    m_store.setDraft(draft);
}
bool TolmChatPageStore::canSend() const {
    return m_store.canSend();
}
bool TolmChatPageStore::canRetry() const {
    return m_store.canRetry();
}
const QList<TolmChatAttachment>& TolmChatPageStore::attachments() const {
    return m_store.attachments();
}
bool TolmChatPageStore::preparingAttachments() const {
    return m_store.preparingAttachments();
}
std::optional<QString> TolmChatPageStore::attachmentError() const {
    return m_store.attachmentError();
}
void TolmChatPageStore::setAttachmentError(std::optional<QString> error) {
    m_store.setAttachmentError(std::move(error));
}
bool TolmChatPageStore::canAttach() const {
    return m_store.canAttach();
}
// Has no copy in m_seen, so a change of this value alone emits nothing.
QUuid TolmChatPageStore::selection() const {
    return m_store.selection();
}

// Hands the store's task to the caller without awaiting it here, as do the other task methods
// below.
QCoro::Task<> TolmChatPageStore::refreshThreads(bool more) {
    return m_store.refreshThreads(more);
}
QCoro::Task<> TolmChatPageStore::refreshMessages(bool older) {
    return m_store.refreshMessages(older);
}
QCoro::Task<> TolmChatPageStore::refreshTaskActivity(std::optional<TolmComputerTaskReference> reference) {
    return m_store.refreshTaskActivity(std::move(reference));
}
QCoro::Task<> TolmChatPageStore::select(TolmChatThread thread) {
    return m_store.select(std::move(thread));
}
void TolmChatPageStore::newChat() {
    m_store.newChat();
}
void TolmChatPageStore::send() {
    m_store.send();
}
void TolmChatPageStore::retry() {
    m_store.retry();
}
void TolmChatPageStore::stop() {
    m_store.stop();
}
void TolmChatPageStore::addAttachments(QList<TolmChatAttachmentSource> sources, QUuid context) {
    m_store.addAttachments(std::move(sources), context);
}
void TolmChatPageStore::removeAttachment(const QString& id) {
    m_store.removeAttachment(id);
}

} // namespace tolm
