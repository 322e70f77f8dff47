#pragma once

#include <QString>

#include <optional>

namespace tolm {

// One Mac linked to the account, as the service reports it.
struct MacDevice {
    QString id;
    QString name;
    bool connected = false;
    bool connectionEnabled = true;
    bool transportConnected = false;
    bool pendingApproval = false;
    // Three ASCII digits when present.
    std::optional<QString> approvalCode;
    bool tokenExpired = false;

    friend bool operator==(const MacDevice&, const MacDevice&) = default;
};

} // namespace tolm
