#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmCore/ConnectorIntegrationSetup.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// How far the connector has come in adding its tools to one assistant, for the assistant tools card.
struct AssistantToolsStatus {
    class State {
    public:
        enum class Kind { failed, ready, restartOpenSessions, loading, notInstalled };

        // `message` is one sentence for the user.
        static State failed(QString message) { return State(Kind::failed, std::move(message)); }
        static State ready() { return State(Kind::ready); }
        static State restartOpenSessions() { return State(Kind::restartOpenSessions); }
        static State loading() { return State(Kind::loading); }
        static State notInstalled() { return State(Kind::notInstalled); }

        Kind kind() const { return m_kind; }
        // Empty unless the state is failed.
        const QString& message() const { return m_message; }

        friend bool operator==(const State&, const State&) = default;

    private:
        explicit State(Kind kind, QString message = {})
            : m_kind(kind)
            , m_message(std::move(message)) {}

        Kind m_kind;
        QString m_message;
    };

    AssistantProvider provider;
    State state;

    AssistantProvider id() const { return provider; }
    // The name of the provider's tool: "Claude Code", "Codex" or "Zudivuv".
    QString appName() const;

    // One row per provider that has a record (the last one wins), in the order claude, codex, quib; no
    // rows without a list. `installed` holds the providers found on this Mac with a tool to run.
    static QList<AssistantToolsStatus> rows(const std::optional<QList<ConnectorIntegrationSetup>>& setups,
                                            const QList<AssistantProvider>& installed);

    friend bool operator==(const AssistantToolsStatus&, const AssistantToolsStatus&) = default;
};

} // namespace tolm
