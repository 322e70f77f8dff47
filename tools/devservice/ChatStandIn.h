#pragma once

#include "devservice/HttpServer.h"
#include "devservice/PiecePacer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <optional>

namespace tolm::devservice {

// The scripted answer to one sent chat message: event lines written in order, with pauses that last until
// the test calls `ChatStandIn::resumeReply()`, ending with the last step or cut short without one.
struct ChatReplyScript {
    struct Step {
        // One line of the stream, written with `lineEnd` (or exactly as it is); ignored for a pause.
        QByteArray line;
        bool pause = false;
        bool exact = false;
    };

    QList<Step> steps;
    QByteArray contentType = "text/event-stream";
    QByteArray lineEnd = "\n";
    // Closes the connection after the steps instead of ending the body normally.
    bool cutShort = false;

    ChatReplyScript& event(const QJsonObject& event);
    ChatReplyScript& raw(const QByteArray& line);
    // Bytes written as they are, with no line end (a byte-order mark, half a line).
    ChatReplyScript& bytes(const QByteArray& bytes);
    ChatReplyScript& pause();
    // "start", some "delta" events with the given texts, then "done".
    static ChatReplyScript simple(const QStringList& deltas);
};

// The chat endpoints under "v1/chat/": thread pages (with a case-insensitive title search), message pages of
// a thread, a computer task's activity, and the streamed reply to a sent message. Every request needs a
// bearer token; when `setAcceptedToken` named one, other tokens are answered with 401. A message sent while
// no reply is scripted gets a short streamed answer, and both are kept in the thread's history.
class ChatStandIn : public QObject {
    Q_OBJECT

public:
    explicit ChatStandIn(HttpServer& server, QObject* parent = nullptr);

    void setAcceptedToken(const QString& token) { m_acceptedToken = token; }

    // Threads in list order (the first is the newest).
    void seedThread(const QJsonObject& thread);
    // A few chats with some history, for the development build.
    void seedDemoChats();
    void seedMessages(const QString& threadId, const QJsonArray& messages);
    void seedActivity(const QString& taskId, const QJsonObject& snapshot);
    // The next message sent to any thread is answered with this script (in the order they were added).
    void scriptReply(ChatReplyScript script);
    // Continues a reply that stopped at a pause.
    void resumeReply();
    // Closes the connection of a reply that stopped at a pause, in the middle of its body.
    void cutReply();
    bool isReplyPaused() const { return m_paused.has_value(); }
    // Writes each line of a reply a pause after the one before (all at once by default).
    void paceReplies(TimerFactory& timers, qint64 milliseconds) { m_pacer.setPause(timers, milliseconds); }
    // Every message body sent, in order.
    const QList<QByteArray>& sentBodies() const { return m_sentBodies; }

private:
    struct Running {
        ServerReply reply;
        ChatReplyScript script;
        qsizetype next = 0;
    };

    bool authorize(const ServerRequest& request, ServerReply& reply) const;
    void threadPage(const ServerRequest& request, ServerReply reply);
    void threadMessages(const ServerRequest& request, ServerReply reply);
    void taskActivity(const ServerRequest& request, ServerReply reply);
    void play(Running running);
    // The answer to a message when no reply was scripted, kept in the thread's history with the message.
    ChatReplyScript answer(const QString& threadId, const QByteArray& body);
    void storeMessage(const QString& threadId, const QString& id, const QString& role, const QString& text,
                      const QString& clientMessageId = QString());

    std::optional<QString> m_acceptedToken;
    QJsonArray m_threads;
    QHash<QString, QJsonArray> m_messages;
    QHash<QString, QJsonObject> m_activity;
    std::deque<ChatReplyScript> m_scripts;
    std::optional<Running> m_paused;
    QList<QByteArray> m_sentBodies;
    PiecePacer m_pacer;
};

} // namespace tolm::devservice
