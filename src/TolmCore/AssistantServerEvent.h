#pragma once

#include "TolmCore/AssistantMessage.h"
#include "TolmCore/AssistantProvider.h"
#include "TolmCore/AssistantTerminal.h"
#include "TolmCore/TerminalDecision.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace tolm {

// One frame of the assistant socket, decoded. Whatever cannot be read is `Ignored`.
class AssistantServerEvent {
public:
    // The full state of the live session.
    struct StatePayload {
        // The service's key of the live session, compared with MacSession::conversationKey().
        QString sessionKey;
        bool busy = false;
        // At most 200.
        QList<AssistantMessage> messages;
        std::optional<QString> activeRequestId;
        AssistantProvider selectedProvider = AssistantProvider::codex;
        // Absent when the frame has none; the stored terminal then stays.
        std::optional<AssistantTerminal> terminal;
        // At most 20.
        QList<TerminalDecision> decisions;

        friend bool operator==(const StatePayload&, const StatePayload&) = default;
    };
    struct Accepted {
        QString requestId;
        QString text;
        QDateTime at;
        friend bool operator==(const Accepted&, const Accepted&) = default;
    };
    struct Delta {
        QString requestId;
        QString text;
        friend bool operator==(const Delta&, const Delta&) = default;
    };
    struct Tool {
        QString requestId;
        QString name;
        bool started = false;
        friend bool operator==(const Tool&, const Tool&) = default;
    };
    struct Done {
        QString requestId;
        QString text;
        QDateTime at;
        friend bool operator==(const Done&, const Done&) = default;
    };
    struct Error {
        std::optional<QString> requestId;
        QString code;
        QString message;
        friend bool operator==(const Error&, const Error&) = default;
    };
    struct DecisionSubmitted {
        QString decisionId;
        friend bool operator==(const DecisionSubmitted&, const DecisionSubmitted&) = default;
    };
    struct DecisionError {
        QString decisionId;
        QString message;
        friend bool operator==(const DecisionError&, const DecisionError&) = default;
    };
    struct CancelError {
        QString message;
        friend bool operator==(const CancelError&, const CancelError&) = default;
    };
    struct ProviderError {
        AssistantProvider provider = AssistantProvider::codex;
        QString message;
        friend bool operator==(const ProviderError&, const ProviderError&) = default;
    };
    struct Ignored {
        friend bool operator==(const Ignored&, const Ignored&) = default;
    };

    using Payload = std::variant<StatePayload, Accepted, Delta, Tool, Done, Error, DecisionSubmitted,
                                 DecisionError, CancelError, ProviderError, Ignored>;

    static constexpr qsizetype maximumFrameBytes = 1'500'000;
    static constexpr qsizetype maximumStateMessages = 200;
    static constexpr qsizetype maximumMessageText = 32768;
    static constexpr qsizetype maximumErrorMessage = 500;

    AssistantServerEvent()
        : m_payload(Ignored{}) {}
    template <typename Case>
    requires std::is_constructible_v<Payload, Case> AssistantServerEvent(Case payload)
        : m_payload(std::move(payload)) {}

    const Payload& payload() const { return m_payload; }
    template <typename Case> const Case* as() const { return std::get_if<Case>(&m_payload); }
    template <typename Case> bool is() const { return std::holds_alternative<Case>(m_payload); }
    bool isIgnored() const { return is<Ignored>(); }

    // `now` stands in for every missing or unusable time. Never fails.
    static AssistantServerEvent decode(const QString& frame, const QDateTime& now);
    // The same for a frame already in UTF-8.
    static AssistantServerEvent decodeUtf8(const QByteArray& frame, const QDateTime& now);
    // One element of a state frame's "messages"; nothing when it cannot be read.
    static std::optional<AssistantMessage> message(const QJsonValue& element, const QDateTime& now);

    friend bool operator==(const AssistantServerEvent&, const AssistantServerEvent&) = default;

private:
    Payload m_payload;
};

} // namespace tolm
