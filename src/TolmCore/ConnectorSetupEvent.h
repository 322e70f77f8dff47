#pragma once

#include "TolmCore/ConnectorSetupResult.h"
#include "TolmCore/ConnectorSetupStage.h"

#include <QString>

#include <variant>

namespace tolm {

// What one line of the setup script's output means.
class ConnectorSetupEvent {
public:
    struct Progress {
        ConnectorSetupStage stage;
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    // `code` is a valid approval number or empty; `ownerEmail` may be empty.
    struct ApprovalRequired {
        QString code;
        QString ownerEmail;
        friend bool operator==(const ApprovalRequired&, const ApprovalRequired&) = default;
    };
    struct Result {
        ConnectorSetupResult result;
        friend bool operator==(const Result&, const Result&) = default;
    };
    struct Ignored {
        friend bool operator==(const Ignored&, const Ignored&) = default;
    };
    using Value = std::variant<Ignored, Progress, ApprovalRequired, Result>;

    ConnectorSetupEvent() = default;

    static ConnectorSetupEvent progress(ConnectorSetupStage stage);
    static ConnectorSetupEvent approvalRequired(QString code, QString ownerEmail);
    static ConnectorSetupEvent result(ConnectorSetupResult result);
    static ConnectorSetupEvent ignored();

    const Value& value() const { return m_value; }
    bool isIgnored() const { return std::holds_alternative<Ignored>(m_value); }
    // The case's contents, or null for another case.
    template <typename Case> const Case* as() const { return std::get_if<Case>(&m_value); }

    // For logs and test output.
    QString description() const;

    friend bool operator==(const ConnectorSetupEvent&, const ConnectorSetupEvent&) = default;

private:
    explicit ConnectorSetupEvent(Value value);

    Value m_value;
};

} // namespace tolm
