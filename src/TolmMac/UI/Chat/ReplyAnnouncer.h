#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

namespace tolm {

class ChatPageStore;

// Tells a screen reader about the chat's own replies without reading them out as they stream: one
// "Tolm is replying" when a reply starts, then the whole reply (or why it stopped) once it ends. It is the
// page's status element, unseen and out of the Tab order; its accessible name carries the announcement.
// Replies of history loaded from the service, of a chat opened since, or ending while the page is hidden
// are not announced.
class ReplyAnnouncer final : public QWidget {
    Q_OBJECT

public:
    explicit ReplyAnnouncer(ChatPageStore& store, QWidget* parent = nullptr);

    static constexpr qsizetype longest = 1000;

    // The reply's text as read out: plain, at most `longest` characters, ending with "…" when cut.
    static QString spoken(const QString& markdown);

Q_SIGNALS:
    // After the status element told assistive technology about `text`.
    void announced(const QString& text);

private:
    void messagesChanged();
    void chatChanged();
    void announce(const QString& text);

    ChatPageStore& m_store;
    QString m_chat;
    QSet<QString> m_streaming;
};

} // namespace tolm
