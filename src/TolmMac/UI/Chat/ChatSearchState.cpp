/*
 * Turns query edits, row moves and row activations into searches on the store and navigation on
 * the host. An edit that changes the trimmed query starts a bound search, which clears the list,
 * waits out the debounce, fetches a page and publishes it through listingChanged. The binding
 * number, the searched text and a request token together decide after each suspension whether a
 * search is still the current one. The list also carries the user it was fetched for, and
 * activating a result compares that user with the host's before anything opens.
 */
#include "TolmMac/UI/Chat/ChatSearchState.h"

#include "TolmCore/Text.h"
#include "TolmCore/TimerFactory.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Chat/ChatSearchHost.h"
#include "TolmMac/UI/Chat/ChatSearchStore.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace tolm {

namespace {

// Counts a surrogate pair as one and a lone surrogate also as one, so a letter followed by an
// emoji outside the basic plane has size 3 but counts as 2. The query limits are measured this
// way.
qsizetype scalarCount(const QString& text) {
    qsizetype count = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text.at(index).isHighSurrogate() && index + 1 < text.size() &&
            text.at(index + 1).isLowSurrogate()) {
            ++index;
        }
        ++count;
    }
    return count;
}

} // namespace

const QString ChatSearchState::failureText = QStringLiteral("Chats could not load. Try again.");

ChatSearchState::ChatSearchState(ChatSearchStore& store, ChatSearchHost& host, TimerFactory& timers,
                                 QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_host(host)
    , m_timers(timers) {
    connect(&store, &ChatSearchStore::sendingChanged, this, &ChatSearchState::sendingChanged);
    connect(&host, &ChatSearchHost::userChanged, this, &ChatSearchState::userChanged);
}

ChatSearchState::~ChatSearchState() = default;

void ChatSearchState::start() {
    // Recorded before the search starts, so a later setQuery with the same trimmed text does not
    // search again.
    m_boundQuery = trimmedQuery();
    runBoundSearch();
}

void ChatSearchState::setQuery(const QString& query) {
    if (query == m_query) {
        return;
    }
    m_query = query;
    Q_EMIT queryChanged();
    // Only the trimmed text matters to a search: going from "plan" to "plan " emits queryChanged
    // but keeps the running search and its results.
    if (trimmedQuery() != m_boundQuery) {
        m_boundQuery = trimmedQuery();
        runBoundSearch();
    }
}

void ChatSearchState::runBoundSearch() {
    // The number is raised while the lambda is built, so any older bound search is already stale
    // when the new one begins.
    runDetached(this, [this, binding = ++m_binding] { return search(false, binding); });
}

QString ChatSearchState::trimmedQuery() const {
    return Text::trimmedWhitespaceAndNewlines(m_query);
}

// The empty query is valid because it lists the recent chats; any other needs 3 to 100 scalars
// after trimming.
bool ChatSearchState::validQuery() const {
    const QString trimmed = trimmedQuery();
    if (trimmed.isEmpty()) {
        return true;
    }
    const qsizetype scalars = scalarCount(trimmed);
    return scalars >= minimumScalars && scalars <= maximumScalars;
}

bool ChatSearchState::sending() const {
    return m_store.sending();
}

// Three found chats with a further page give 54 * 3 + 44 + 42 = 248. Five without one give 314,
// which is cut to 300. An empty list still gets 54 for its message.
int ChatSearchState::resultHeight() const {
    const int count = int(m_results.size());
    const int rowHeight = trimmedQuery().isEmpty() ? 38 : 54;
    int height = rowHeight * count + 44;
    if (count == 0) {
        height += 54;
    }
    if (m_cursor.has_value()) {
        height += 42;
    }
    return std::min(height, maximumResultHeight);
}

QString ChatSearchState::sectionTitle() const {
    return trimmedQuery().isEmpty() ? QStringLiteral("Recent chats") : QStringLiteral("Chats");
}

// A validation text wins over a failure, and a failure over the empty text. While the first page
// loads there is no empty text, since nothing is known yet.
std::optional<QString> ChatSearchState::listMessage() const {
    if (!validQuery()) {
        return scalarCount(trimmedQuery()) < minimumScalars
                   ? QStringLiteral("Enter at least 3 characters to search all chats.")
                   : QStringLiteral("Use 100 characters or fewer.");
    }
    if (m_error.has_value()) {
        return m_error;
    }
    if (m_results.isEmpty() && !m_loading) {
        return trimmedQuery().isEmpty() ? QStringLiteral("No chats yet.")
                                        : QStringLiteral("No chats found. Try different words.");
    }
    return std::nullopt;
}

QString ChatSearchState::footerText() const {
    return sending() ? tr("Finish the reply to open another chat.") : tr("Search titles and messages");
}

bool ChatSearchState::rowEnabled(int index) const {
    // Index n + 1 is Settings, the one row that stays enabled while a reply streams.
    return index == int(m_results.size()) + 1 || !sending();
}

void ChatSearchState::searchAgain() {
    runDetached(this, [this] { return search(false, std::nullopt); });
}

void ChatSearchState::showMore() {
    runDetached(this, [this] { return search(true, std::nullopt); });
}

// Searches from searchAgain and showMore carry no binding, so for them only a changed query or a
// newer token counts. The token is replaced by each search that gets past the paging check.
bool ChatSearchState::stale(const std::optional<quint64>& binding, const QString& searched,
                            const QUuid& token) const {
    return (binding.has_value() && *binding != m_binding) || trimmedQuery() != searched ||
           m_requestID != token;
}

QCoro::Task<> ChatSearchState::search(bool more, std::optional<quint64> binding) {
    // The state can be destroyed while the coroutine is suspended, so self is tested after each
    // co_await before any member is touched.
    QPointer<ChatSearchState> self(this);
    const QString searched = trimmedQuery();
    // Checked before the token is replaced; otherwise a refused request for more would make the
    // running search stale and leave the list loading.
    if (more && (m_loading || !m_cursor.has_value())) {
        co_return;
    }
    const QUuid token = QUuid::createUuid();
    m_requestID = token;
    if (!more) {
        m_results.clear();
        m_cursor.reset();
        // The user is noted when the search starts, not when the page arrives, so a change of user
        // in between is still noticed by userChanged and activate.
        m_resultsUser = m_host.userID();
        setSelected(0);
    }
    m_error.reset();
    if (!validQuery()) {
        // A search that was running is now stale and returns without touching the loading flag, so
        // it is cleared here.
        m_loading = false;
        Q_EMIT listingChanged();
        co_return;
    }
    m_loading = true;
    Q_EMIT listingChanged();
    const std::optional<QString> cursor = more ? m_cursor : std::nullopt;
    try {
        // Only a typed first page waits. Recent chats and further pages are fetched at once, and
        // the list already shows as loading during the wait.
        if (!more && !searched.isEmpty()) {
            co_await sleepFor(m_timers, debounceMilliseconds);
            if (!self || self->stale(binding, searched, token)) {
                co_return;
            }
        }
        ChatSearchStore* store = &m_store;
        const TolmChatPage page = co_await store->searchThreads(searched, cursor);
        if (!self || self->stale(binding, searched, token)) {
            co_return;
        }
        // Chats can shift between pages while they are being read, so a chat already listed keeps
        // its place and is not added a second time.
        if (more) {
            QSet<QString> listed;
            for (const TolmChatThread& thread : std::as_const(m_results)) {
                listed.insert(thread.id);
            }
            for (const TolmChatThread& thread : page.threads) {
                if (!listed.contains(thread.id)) {
                    m_results.append(thread);
                }
            }
        } else {
            m_results = page.threads;
        }
        m_cursor = page.nextCursor;
        m_loading = false;
        Q_EMIT listingChanged();
    } catch (...) {
        // A failure of a replaced search is dropped like its page would be. When a further page
        // fails, the rows and the cursor stay, so showMore can ask for the same page again.
        if (!self || self->stale(binding, searched, token)) {
            co_return;
        }
        m_error = failureText;
        m_loading = false;
        Q_EMIT listingChanged();
    }
}

void ChatSearchState::move(int step) {
    // The highlight stops at both ends instead of wrapping; with 4 results it ranges from 0 to 5.
    setSelected(std::clamp(m_selected + step, 0, int(m_results.size()) + 1));
}

void ChatSearchState::setSelected(int selected) {
    if (selected != m_selected) {
        m_selected = selected;
        Q_EMIT selectedChanged();
    }
}

void ChatSearchState::activate(int index) {
    const int count = int(m_results.size());
    if (index < 0 || index > count + 1) {
        return;
    }
    // With no results yet, index 0 is "New chat". Without this check, activating the highlighted
    // first row during the first load would start a new chat instead of waiting for the results.
    if (m_loading && m_results.isEmpty()) {
        return;
    }
    // Closing may destroy the panel and this state with it, so what follows uses locals only.
    ChatSearchHost& host = m_host;
    ChatSearchStore& store = m_store;
    // Handled before the sending check, so Settings opens even while a reply streams.
    if (index == count + 1) {
        host.closeSearch();
        host.showSettings();
        return;
    }
    if (store.sending()) {
        return;
    }
    if (index == count) {
        store.newChat();
        host.showHome();
        host.closeSearch();
        return;
    }
    // Copied, because the list goes away with this state if closing the panel destroys it.
    const TolmChatThread thread = m_results.at(index);
    const std::optional<QString> noted = host.userID();
    if (noted != m_resultsUser) {
        return;
    }
    host.showHome();
    host.closeSearch();
    // Queued, so the chat is selected in a later turn of the event loop, after the panel has
    // closed. Store, host and user are checked again then, as each may have changed meanwhile.
    QMetaObject::invokeMethod(
        &store,
        [store = QPointer<ChatSearchStore>(&store), host = QPointer<ChatSearchHost>(&host), noted, thread] {
            if (store && host && host->userID() == noted) {
                // The chat opens on its own, so that closing the panel ends nothing; a failure stays with the
                // store.
                runDetached(store, [store, thread] { return store->select(thread); });
            }
        },
        Qt::QueuedConnection);
}

void ChatSearchState::userChanged() {
    // The same user being reported again keeps the list. For another user the new search clears
    // the old rows before its first wait.
    if (m_host.userID() == m_resultsUser) {
        return;
    }
    ++m_binding;
    m_boundQuery = trimmedQuery();
    runBoundSearch();
}

} // namespace tolm
