#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmCore/MacDevice.h"
#include "TolmCore/MacSelection.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/PendingDecision.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tolm {

// The service's view of the account's Macs.
struct MacSnapshot {
    QList<MacDevice> devices;
    // No two with the same conversation key.
    QList<MacSession> sessions;
    // A provider may be missing.
    QMap<AssistantProvider, MacSelection> selected;
    QList<PendingDecision> decisions;

    static const MacSnapshot& empty();

    // The first device with this id; none for an absent id.
    std::optional<MacDevice> device(const std::optional<QString>& deviceId) const;
    // The sessions on this device in list order; empty for an absent id.
    QList<MacSession> sessionsOn(const std::optional<QString>& deviceId) const;
    bool isSelected(const MacSession& session) const;

    friend bool operator==(const MacSnapshot&, const MacSnapshot&) = default;
};

} // namespace tolm
