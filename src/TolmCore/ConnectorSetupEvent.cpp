/*
 * Wraps each meaning of an output line in its own variant case, built through the named factories
 * and read back with as(). A default-constructed event is ignored, because Ignored is the
 * variant's first case.
 */
#include "TolmCore/ConnectorSetupEvent.h"

namespace tolm {

ConnectorSetupEvent::ConnectorSetupEvent(Value value)
    : m_value(std::move(value)) {}

ConnectorSetupEvent ConnectorSetupEvent::progress(ConnectorSetupStage stage) {
    return ConnectorSetupEvent(Progress{stage});
}

ConnectorSetupEvent ConnectorSetupEvent::approvalRequired(QString code, QString ownerEmail) {
    return ConnectorSetupEvent(ApprovalRequired{std::move(code), std::move(ownerEmail)});
}

ConnectorSetupEvent ConnectorSetupEvent::result(ConnectorSetupResult result) {
    return ConnectorSetupEvent(Result{std::move(result)});
}

ConnectorSetupEvent ConnectorSetupEvent::ignored() {
    return ConnectorSetupEvent(Ignored{});
}

QString ConnectorSetupEvent::description() const {
    if (const auto* progress = as<Progress>()) {
        return QStringLiteral("progress(%1)").arg(ConnectorSetupStages::rawValue(progress->stage));
    }
    if (const auto* approval = as<ApprovalRequired>()) {
        // Both values go into one arg() call, so a "%2" inside the code is left as text and not
        // replaced by the address.
        return QStringLiteral("approvalRequired(%1, %2)").arg(approval->code, approval->ownerEmail);
    }
    if (const auto* result = as<Result>()) {
        return QStringLiteral("result(ok: %1)").arg(result->result.ok ? "true" : "false");
    }
    // Reached when no case above matched, so a new case would also print as ignored unless it gets
    // its own branch.
    return QStringLiteral("ignored");
}

} // namespace tolm
