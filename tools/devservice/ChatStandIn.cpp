/*
 * Answers the chat endpoints from memory: thread lists, message histories, task snapshots and
 * streamed replies. The handlers call authorize() first and stop when it has already sent a
 * refusal. A posted message takes the next queued script or, with none queued, one from answer(),
 * which also records the exchange in the history. play() then writes the script step by step, and
 * parks the whole reply in m_paused at a pause until resumeReply() or cutReply() takes it out.
 * Seeding needs no fixed order, but scriptReply() must come before the message it is meant for.
 */
#include "devservice/ChatStandIn.h"

#include "devservice/ServiceError.h"

#include <QJsonDocument>
#include <QUuid>

#include <algorithm>

namespace tolm::devservice {

namespace {

// Used both to register the routes and to cut the path apart, so the handlers' part counts depend
// on its closing slash.
const QString chatPrefix = QStringLiteral("/v1/chat/");
const QString standInAnswer = QStringLiteral(
    "This is the local stand-in. Your message arrived; the hosted service would answer it here.");

struct DemoChat {
    const char* id;
    const char* title;
    QList<const char*> turns;
};

// Built on the first call and then shared. Turns alternate between user and assistant, beginning
// with the user; seedDemoChats() derives the role from the position alone.
const QList<DemoChat>& demoChats() {
    static const QList<DemoChat> chats{
        {"5d0c6b7e-1a2b-4c3d-8e4f-000000000001",
         "Plan for the week",
         {"Help me plan the week: two deadlines on Thursday and a dentist visit on Tuesday.",
          "Start with the Thursday work on Monday and Wednesday mornings, keep Tuesday light around the "
          "dentist, and leave Friday for anything that slips.",
          "Good. Remind me what is left for Friday.", "Only the review notes and the expense report."}},
        {"5d0c6b7e-1a2b-4c3d-8e4f-000000000002",
         "Why the build fails",
         {"The build fails with \"undefined reference to main\". What does that mean?",
          "The linker found no main function: the file that holds it is probably missing from the target's "
          "sources."}},
        {"5d0c6b7e-1a2b-4c3d-8e4f-000000000003",
         "Garden notes",
         {"Which herbs grow well on a north-facing balcony?",
          "Mint, parsley, chives and lemon balm cope with shade; basil and rosemary want more sun."}},
    };
    return chats;
}

} // namespace

// Compact JSON keeps the event on a single line, which matters because play() adds one line end
// per step and a line break inside would split the event.
ChatReplyScript& ChatReplyScript::event(const QJsonObject& event) {
    return raw("data: " + QJsonDocument(event).toJson(QJsonDocument::Compact));
}

ChatReplyScript& ChatReplyScript::raw(const QByteArray& line) {
    steps.append(Step{line, false});
    return *this;
}

// The third flag makes play() leave out the line end, so several such steps can build up one line
// piece by piece.
ChatReplyScript& ChatReplyScript::bytes(const QByteArray& bytes) {
    steps.append(Step{bytes, false, true});
    return *this;
}

ChatReplyScript& ChatReplyScript::pause() {
    steps.append(Step{QByteArray(), true});
    return *this;
}

// An empty list gives just the start and done events.
ChatReplyScript ChatReplyScript::simple(const QStringList& deltas) {
    ChatReplyScript script;
    script.event({{"type", "start"}});
    for (const QString& text : deltas) {
        script.event({{"type", "delta"}, {"text", text}});
    }
    script.event({{"type", "done"}});
    return script;
}

ChatStandIn::ChatStandIn(HttpServer& server, QObject* parent)
    : QObject(parent) {
    server.route("GET", chatPrefix + QStringLiteral("threads/page"),
                 [this](const ServerRequest& request, ServerReply reply) { threadPage(request, reply); });
    server.routePrefix(
        "GET", chatPrefix + QStringLiteral("threads/"),
        [this](const ServerRequest& request, ServerReply reply) { threadMessages(request, reply); });
    server.routePrefix(
        "POST", chatPrefix + QStringLiteral("threads/"),
        [this](const ServerRequest& request, ServerReply reply) { threadMessages(request, reply); });
    server.routePrefix(
        "GET", chatPrefix + QStringLiteral("computer-tasks/"),
        [this](const ServerRequest& request, ServerReply reply) { taskActivity(request, reply); });
}

// Adds the list entry only. Until messages are stored or seeded for its id, reading the thread's
// history is answered with 404.
void ChatStandIn::seedThread(const QJsonObject& thread) {
    m_threads.append(thread);
}

void ChatStandIn::seedDemoChats() {
    for (const DemoChat& chat : demoChats()) {
        const QString id = QString::fromLatin1(chat.id);
        seedThread({{"id", id}, {"title", QString::fromUtf8(chat.title)}});
        // Starts from an empty history, so that the first turn gets sequence number 1 whatever was
        // stored under this id before.
        m_messages.insert(id, QJsonArray());
        for (qsizetype turn = 0; turn < chat.turns.size(); ++turn) {
            // The second turn of the chat ending in 0001 becomes "demo-0001-2". Even indexes are
            // the user's turns, odd ones the assistant's.
            storeMessage(id, QStringLiteral("demo-%1-%2").arg(id.right(4)).arg(turn + 1),
                         turn % 2 == 0 ? QStringLiteral("user") : QStringLiteral("assistant"),
                         QString::fromUtf8(chat.turns.at(turn)));
        }
    }
}

// Appends a finished text message to the thread's history, creating the history when there is
// none. The array is a copy taken from the hash, so it has to be inserted again for the change to
// last.
void ChatStandIn::storeMessage(const QString& threadId, const QString& id, const QString& role,
                               const QString& text, const QString& clientMessageId) {
    QJsonArray messages = m_messages.value(threadId);
    // Counts on from the last message, not from the array's size: after seeded messages ending at
    // 7 the new one gets 8. This relies on histories being kept in ascending order.
    const qint64 seq = messages.isEmpty() ? 1 : messages.last().toObject().value("seq").toInteger() + 1;
    QJsonObject message{{"id", id},       {"seq", seq},           {"role", role},
                        {"kind", "text"}, {"status", "complete"}, {"content", QJsonObject{{"text", text}}}};
    // Lets the client match its own message; the key is left out when no client id was given.
    if (!clientMessageId.isEmpty()) {
        message.insert("client_msg_id", clientMessageId);
    }
    messages.append(message);
    m_messages.insert(threadId, messages);
}

// Stores both messages in full before anything is streamed, so the history is complete even if the
// connection breaks during the answer. A body that is not a JSON object counts as an empty text.
ChatReplyScript ChatStandIn::answer(const QString& threadId, const QByteArray& body) {
    const QJsonObject sent = QJsonDocument::fromJson(body).object();
    const QString text = sent.value("text").toString();
    const bool listed =
        std::any_of(m_threads.begin(), m_threads.end(), [&threadId](const QJsonValue& thread) {
            return thread.toObject().value("id").toString() == threadId;
        });
    // A new thread goes to the front, where the newest belongs, titled with the first 60
    // characters of the message. A thread already listed keeps its title and place.
    if (!listed) {
        m_threads.prepend(QJsonObject{{"id", threadId}, {"title", text.left(60)}});
    }
    const QString userId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString assistantId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    storeMessage(threadId, userId, QStringLiteral("user"), text, sent.value("clientMessageId").toString());
    storeMessage(threadId, assistantId, QStringLiteral("assistant"), standInAnswer);

    ChatReplyScript script;
    // The ids in the start event are those just stored, so a later history read returns the same
    // messages.
    script.event({{"type", "start"}, {"userMessageId", userId}, {"assistantMessageId", assistantId}});
    const QStringList words = standInAnswer.split(u' ');
    // The 15 words go out as deltas of 4, 4, 4 and 3. Splitting removed the spaces, so each delta
    // ends with one to keep the words apart once the client joins them.
    for (qsizetype word = 0; word < words.size(); word += 4) {
        script.event({{"type", "delta"}, {"text", words.mid(word, 4).join(u' ') + u' '}});
    }
    script.event({{"type", "done"}});
    return script;
}

void ChatStandIn::seedMessages(const QString& threadId, const QJsonArray& messages) {
    m_messages.insert(threadId, messages);
}

void ChatStandIn::seedActivity(const QString& taskId, const QJsonObject& snapshot) {
    m_activity.insert(taskId, snapshot);
}

void ChatStandIn::scriptReply(ChatReplyScript script) {
    m_scripts.push_back(std::move(script));
}

void ChatStandIn::resumeReply() {
    // Empties m_paused before playing on, because play() fills it again when the script has
    // another pause; clearing it afterwards would lose that reply. Nothing happens when no reply
    // is paused.
    if (auto running = std::exchange(m_paused, std::nullopt)) {
        play(std::move(*running));
    }
}

void ChatStandIn::cutReply() {
    if (auto running = std::exchange(m_paused, std::nullopt)) {
        running->reply.cutOff();
    }
}

bool ChatStandIn::authorize(const ServerRequest& request, ServerReply& reply) const {
    const std::optional<QString> token = request.bearerToken();
    // Without an accepted token set, any token that is not empty passes. On false the 401 has
    // already been sent, so the caller must return without touching the reply.
    if (!token || token->isEmpty() || (m_acceptedToken && *token != *m_acceptedToken)) {
        ServiceError::send(reply, 401, QStringLiteral("unauthorized"),
                           QStringLiteral("The token is not valid."));
        return false;
    }
    return true;
}

void ChatStandIn::threadPage(const ServerRequest& request, ServerReply reply) {
    if (!authorize(request, reply)) {
        return;
    }
    bool valid = false;
    const int limit = request.query.queryItemValue(QStringLiteral("limit"), QUrl::FullyDecoded).toInt(&valid);
    // A missing limit fails the conversion and is refused like zero or a negative one.
    if (!valid || limit < 1) {
        ServiceError::send(reply, 400, QStringLiteral("bad_request"),
                           QStringLiteral("The limit is not valid."));
        return;
    }
    const QString search = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    QJsonArray matching;
    for (const QJsonValue& thread : m_threads) {
        if (search.isEmpty() || thread.toObject()
                                    .value(QStringLiteral("title"))
                                    .toString()
                                    .contains(search, Qt::CaseInsensitive)) {
            matching.append(thread);
        }
    }
    // The cursor is an index into the filtered list, so it fits only the same search text. Missing
    // or unreadable cursors read as 0, and negative ones are raised to 0 below.
    const int start = request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded).toInt();
    QJsonArray page;
    for (int index = std::max(start, 0); index < matching.size() && page.size() < limit; ++index) {
        page.append(matching.at(index));
    }
    QJsonObject data{{"threads", page}};
    // With 5 matches, limit 2 and cursor 2, the page holds indexes 2 and 3 and the next cursor is
    // 4. The following page holds the last match and gets no cursor, which tells the client to
    // stop.
    const int next = std::max(start, 0) + static_cast<int>(page.size());
    if (next < matching.size()) {
        data.insert(QStringLiteral("nextCursor"), QString::number(next));
    }
    reply.sendJson(200, {{"data", data}});
}

void ChatStandIn::threadMessages(const ServerRequest& request, ServerReply reply) {
    if (!authorize(request, reply)) {
        return;
    }
    // After the prefix is cut off, a valid path leaves three parts: "threads", the thread id and
    // "messages".
    const QStringList parts = request.path.mid(chatPrefix.size()).split(u'/');
    if (parts.size() != 3 || parts.at(2) != u"messages") {
        ServiceError::send(reply, 404, QStringLiteral("not_found"), QStringLiteral("No such endpoint."));
        return;
    }
    const QString threadId = parts.at(1);
    if (request.method == "POST") {
        // Recorded before a reply is chosen, so scripted and built-in answers both show up in
        // sentBodies().
        m_sentBodies.append(request.body);
        ChatReplyScript script;
        if (m_scripts.empty()) {
            script = answer(threadId, request.body);
        } else {
            // A scripted reply is used up by one message and leaves the thread list and history
            // alone; only answer() stores anything.
            script = std::move(m_scripts.front());
            m_scripts.pop_front();
        }
        reply.beginStream(200, script.contentType, {{"Cache-Control", "no-cache"}});
        play(Running{reply, std::move(script), 0});
        return;
    }
    if (!m_messages.contains(threadId)) {
        ServiceError::send(reply, 404, QStringLiteral("thread_not_found"),
                           QStringLiteral("This chat no longer exists."));
        return;
    }
    const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt();
    const QString before = request.query.queryItemValue(QStringLiteral("beforeSeq"));
    QJsonArray older;
    for (const QJsonValue& message : m_messages.value(threadId)) {
        if (before.isEmpty() ||
            message.toObject().value(QStringLiteral("seq")).toInteger() < before.toLongLong()) {
            older.append(message);
        }
    }
    QJsonArray page;
    // Takes the newest messages below beforeSeq while keeping them oldest first. With messages 1
    // to 4, beforeSeq 4 and limit 2, three are older, the loop starts at index 1 and the page
    // holds 2 and 3. A missing or negative limit gives an empty page.
    for (qsizetype index = std::max<qsizetype>(0, older.size() - std::max(limit, 0)); index < older.size();
         ++index) {
        page.append(older.at(index));
    }
    reply.sendJson(200, {{"data", page}});
}

void ChatStandIn::taskActivity(const ServerRequest& request, ServerReply reply) {
    if (!authorize(request, reply)) {
        return;
    }
    const QStringList parts = request.path.mid(chatPrefix.size()).split(u'/');
    // A wrong path and an unknown task id get the same 404.
    if (parts.size() != 3 || parts.at(2) != u"activity" || !m_activity.contains(parts.at(1))) {
        ServiceError::send(reply, 404, QStringLiteral("task_not_found"),
                           QStringLiteral("This task is not known."));
        return;
    }
    reply.sendJson(200, {{"data", m_activity.value(parts.at(1))}});
}

// Runs the reply from its next step until it pauses, waits for the pacer, fails to write or
// finishes. All progress is in the Running value, so continuing means calling this again with it.
void ChatStandIn::play(Running running) {
    while (running.next < running.script.steps.size()) {
        // Moves past the step before looking at it; otherwise a resumed reply would meet the same
        // pause again. The step is copied because running may be moved away below.
        const ChatReplyScript::Step step = running.script.steps.at(running.next++);
        if (step.pause) {
            m_paused = std::move(running);
            return;
        }
        // When the write reports failure the remaining steps are dropped, and the reply is neither
        // ended nor cut off here.
        if (!running.reply.write(step.exact ? step.line : step.line + running.script.lineEnd)) {
            return;
        }
        // The last step is not followed by a wait, so the body closes right after it. While
        // waiting, the reply is held by the callback and not by m_paused, so resumeReply() and
        // cutReply() do not reach it.
        if (m_pacer.isPaced() && running.next < running.script.steps.size()) {
            m_pacer.later([this, running] { play(running); });
            return;
        }
    }
    if (running.script.cutShort) {
        running.reply.cutOff();
    } else {
        running.reply.end();
    }
}

} // namespace tolm::devservice
