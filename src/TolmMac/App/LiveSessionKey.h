#pragma once

#include "TolmCore/AssistantProvider.h"

#include <QString>

#include <optional>

namespace tolm {

// The session key of the live assistant conversation, "<device>/<provider>/<session>", taken apart.
struct LiveSessionKey {
    QString deviceId;
    AssistantProvider provider = AssistantProvider::claude;
    // Keeps any further "/".
    QString sessionId;

    // Split at the first two "/" with empty pieces dropped; nothing unless three pieces are left and the
    // second is a provider's raw value.
    static std::optional<LiveSessionKey> parse(const std::optional<QString>& key);

    friend bool operator==(const LiveSessionKey&, const LiveSessionKey&) = default;
};

} // namespace tolm
