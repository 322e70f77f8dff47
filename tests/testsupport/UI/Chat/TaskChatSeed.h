#pragma once

#include "devservice/ChatStandIn.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tolm::testing {

// A chat at the stand-in whose reply started a Codex task, and that task's activity as the service sends it.
struct TaskChatSeed {
    QString threadId = QStringLiteral("10000000-0000-4000-8000-00000000000a");
    QString taskId = QStringLiteral("00000000-0000-4000-8000-000000000001");

    static QJsonObject item(const char* id, const char* text, bool final) {
        return {{"id", id}, {"kind", "output"}, {"text", text}, {"at", 1}, {"final", final}};
    }

    QJsonObject snapshot(const char* status, const QJsonArray& items) const {
        return {{"taskId", taskId},  {"provider", "codex"},  {"status", status},
                {"connected", true}, {"needsReview", false}, {"revision", QString(64, u'a')},
                {"items", items},    {"truncated", false}};
    }

    // The thread, its question and the reply that refers to the task, and the task at work.
    void seed(devservice::ChatStandIn& chat) const {
        chat.seedThread({{"id", threadId}, {"title", "Failing title test"}});
        const QJsonObject call{
            {"id", "call-1"},
            {"activity", QJsonObject{{"kind", "computer_task"}, {"taskId", taskId}, {"provider", "codex"}}}};
        const auto message = [](const char* id, int seq, const char* role, const QJsonObject& content) {
            return QJsonObject{{"id", id},       {"seq", seq},           {"role", role},
                               {"kind", "text"}, {"status", "complete"}, {"content", content}};
        };
        chat.seedMessages(threadId,
                          {message("question", 1, "user", {{"text", "Fix the failing test"}}),
                           message("answer", 2, "assistant",
                                   {{"text", "Codex is working on it."}, {"toolCalls", QJsonArray{call}}})});
        chat.seedActivity(taskId, snapshot("running", {item("i1", "Reading the failing test", false)}));
    }

    // The task finished with its answer.
    void finish(devservice::ChatStandIn& chat) const {
        chat.seedActivity(taskId, snapshot("completed", {item("i1", "Reading the failing test", false),
                                                         item("i2", "The test passes now.", true)}));
    }
};

} // namespace tolm::testing
