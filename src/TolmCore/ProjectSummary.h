#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/MacSnapshot.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// A folder on a linked Mac in which assistant sessions run, or which the user saved.
struct ProjectSummary {
    // Normalised and absolute; also the project's identity.
    QString path;
    // The sessions working in this folder, in the snapshot's order.
    QList<MacSession> sessions;
    bool saved = false;

    const QString& id() const { return path; }
    // The last path component; "/" for the root folder.
    QString name() const;
    bool knownToConnector() const { return !sessions.isEmpty(); }
    bool busy() const;
    QList<MacSession> sessionsFor(AssistantProvider provider) const;

    // The session a new request for this assistant goes to: the selected one when it is ready, else the
    // first ready one, else the selected one while it is busy.
    std::optional<MacSession> preferredSession(AssistantProvider provider, const MacSnapshot& snapshot) const;

    friend bool operator==(const ProjectSummary&, const ProjectSummary&) = default;
};

} // namespace tolm
