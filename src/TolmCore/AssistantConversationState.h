#pragma once

#include "TolmCore/AssistantConnection.h"
#include "TolmCore/AssistantMessage.h"
#include "TolmCore/AssistantProvider.h"
#include "TolmCore/AssistantServerEvent.h"
#include "TolmCore/AssistantTerminal.h"
#include "TolmCore/GraphemeTally.h"
#include "TolmCore/TerminalDecision.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace tolm {

// The live state of the one assistant session followed over the assistant socket. The socket writes
// `connection`, `error`, `answeringDecisions`, `decisionErrors`, `stopping` and `stopError` directly.
struct AssistantConversationState {
    static constexpr qsizetype maximumMessages = 200;
    static constexpr qsizetype maximumText = 32768;

    AssistantConnection connection = AssistantConnection::closed;
    std::optional<QString> sessionKey;
    AssistantProvider selectedProvider = AssistantProvider::codex;
    bool busy = false;
    std::optional<QString> activeRequestId;
    std::optional<QString> tool;
    std::optional<QString> error;
    // Oldest first.
    QList<AssistantMessage> messages;
    AssistantTerminal terminal;
    QList<TerminalDecision> decisions;
    // Decisions whose answer was sent and is not settled.
    QSet<QString> answeringDecisions;
    QMap<QString, QString> decisionErrors;
    bool stopping = false;
    std::optional<QString> stopError;

    bool canSend() const;

    // `now` times the lines that a delta creates.
    void apply(const AssistantServerEvent& event, const QDateTime& now);
    // The user's prompt, shown as sending until the service confirms it.
    void addOptimistic(const QString& requestId, const QString& text, const QDateTime& now);

    friend bool operator==(const AssistantConversationState&, const AssistantConversationState&) = default;

private:
    void applyState(const AssistantServerEvent::StatePayload& state);
    void upsert(const QString& requestId, AssistantMessage::Role role, const QString& text, bool append,
                const QDateTime& at);
    void endRequest();
    void keepNewestMessages();
    static QList<AssistantMessage> unique(const QList<AssistantMessage>& lines);
    void appendToLine(AssistantMessage& line, const QString& piece);

    // The measure of the line that deltas last grew, while its text is the one measured: a measure of
    // `messages`, not state of its own, so it plays no part in comparisons.
    struct GrowingLine {
        QString id;
        const QChar* data = nullptr;
        qsizetype size = -1;
        GraphemeTally tally;
        friend bool operator==(const GrowingLine&, const GrowingLine&) { return true; }
    };
    GrowingLine m_growing;
};

} // namespace tolm
