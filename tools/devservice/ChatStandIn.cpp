#include "devservice/ChatStandIn.h"

#include "devservice/ServiceError.h"

#include <QJsonDocument>

namespace tolm::devservice {

namespace {

const QString chatPrefix = QStringLiteral("/v1/chat/");

} // namespace

ChatReplyScript& ChatReplyScript::event(const QJsonObject& event) {
    return raw("data: " + QJsonDocument(event).toJson(QJsonDocument::Compact));
}

ChatReplyScript& ChatReplyScript::raw(const QByteArray& line) {
    steps.append(Step{line, false});
    return *this;
}

ChatReplyScript& ChatReplyScript::pause() {
    steps.append(Step{QByteArray(), true});
    return *this;
}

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

void ChatStandIn::seedThread(const QJsonObject& thread) {
    m_threads.append(thread);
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
    if (auto running = std::exchange(m_paused, std::nullopt)) {
        play(std::move(*running));
    }
}

bool ChatStandIn::authorize(const ServerRequest& request, ServerReply& reply) const {
    const std::optional<QString> token = request.bearerToken();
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
    const int start = request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded).toInt();
    QJsonArray page;
    for (int index = std::max(start, 0); index < matching.size() && page.size() < limit; ++index) {
        page.append(matching.at(index));
    }
    QJsonObject data{{"threads", page}};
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
    const QStringList parts = request.path.mid(chatPrefix.size()).split(u'/');
    if (parts.size() != 3 || parts.at(2) != u"messages") {
        ServiceError::send(reply, 404, QStringLiteral("not_found"), QStringLiteral("No such endpoint."));
        return;
    }
    const QString threadId = parts.at(1);
    if (request.method == "POST") {
        m_sentBodies.append(request.body);
        if (m_scripts.empty()) {
            ServiceError::send(reply, 500, QStringLiteral("no_reply"),
                               QStringLiteral("No reply was scripted."));
            return;
        }
        ChatReplyScript script = std::move(m_scripts.front());
        m_scripts.pop_front();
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
    if (parts.size() != 3 || parts.at(2) != u"activity" || !m_activity.contains(parts.at(1))) {
        ServiceError::send(reply, 404, QStringLiteral("task_not_found"),
                           QStringLiteral("This task is not known."));
        return;
    }
    reply.sendJson(200, {{"data", m_activity.value(parts.at(1))}});
}

void ChatStandIn::play(Running running) {
    while (running.next < running.script.steps.size()) {
        const ChatReplyScript::Step step = running.script.steps.at(running.next++);
        if (step.pause) {
            m_paused = std::move(running);
            return;
        }
        if (!running.reply.write(step.line + '\n')) {
            return;
        }
    }
    if (running.script.cutShort) {
        running.reply.drop();
    } else {
        running.reply.end();
    }
}

} // namespace tolm::devservice
