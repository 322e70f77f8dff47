#pragma once

#include "TolmCore/TolmChatThread.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

class ChatSearchHost;
class ChatSearchStore;
class TimerFactory;

// The state of the chat search panel: the query, the listed chats and their paging, the highlighted row and
// what activating a row does. Rows are numbered 0 to n - 1 for the n results, n for "New chat" and n + 1 for
// "Settings". Results remember the user they were fetched for; they are cleared when the user changes and
// open only for that user. A page that comes back after its search was replaced is dropped.
class ChatSearchState final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 debounceMilliseconds = 250;
    static constexpr int minimumScalars = 3;
    static constexpr int maximumScalars = 100;
    static constexpr int maximumResultHeight = 300;
    static const QString failureText;

    ChatSearchState(ChatSearchStore& store, ChatSearchHost& host, TimerFactory& timers,
                    QObject* parent = nullptr);
    ~ChatSearchState() override;

    // The panel came on screen: lists the recent chats at once.
    void start();

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    QString trimmedQuery() const;
    bool validQuery() const;

    const QList<TolmChatThread>& results() const { return m_results; }
    const std::optional<QString>& cursor() const { return m_cursor; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    int selected() const { return m_selected; }
    bool sending() const;

    // Height of the scrolling result list, in points.
    int resultHeight() const;
    // "Recent chats" for the empty query, else "Chats".
    QString sectionTitle() const;
    // The validation, failure or empty text under the rows, when one shows.
    std::optional<QString> listMessage() const;
    QString footerText() const;
    // Whether the row can be activated now; result rows and "New chat" cannot while a reply streams.
    bool rowEnabled(int index) const;

    // "Try again": a fresh first page.
    void searchAgain();
    // "Show more results": the next page, added below.
    void showMore();
    void move(int step);
    void activate(int index);

Q_SIGNALS:
    void queryChanged();
    // The listed chats, their paging, the loading state or the failure.
    void listingChanged();
    void sendingChanged();
    void selectedChanged();

private:
    QCoro::Task<> search(bool more, std::optional<quint64> binding);
    bool stale(const std::optional<quint64>& binding, const QString& searched, const QUuid& token) const;
    void runBoundSearch();
    void setSelected(int selected);
    void userChanged();

    ChatSearchStore& m_store;
    ChatSearchHost& m_host;
    TimerFactory& m_timers;

    QString m_query;
    QString m_boundQuery;
    QList<TolmChatThread> m_results;
    std::optional<QString> m_resultsUser;
    std::optional<QString> m_cursor;
    bool m_loading = false;
    std::optional<QString> m_error;
    int m_selected = 0;
    QUuid m_requestID = QUuid::createUuid();
    // Bumped whenever the task bound to the trimmed query is replaced or the panel goes away.
    quint64 m_binding = 0;
};

} // namespace tolm
