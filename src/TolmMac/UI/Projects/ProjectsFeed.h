#pragma once

#include "TolmCore/MacSnapshot.h"
#include "TolmCore/ProjectSummary.h"

#include <QList>
#include <QObject>

namespace tolm {

// What the projects views read of the application. Each signal fires only when its slice changed.
class ProjectsFeed : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // This Mac's project folders in the order they are shown: busy first, then those with sessions, then by
    // name.
    virtual QList<ProjectSummary> projects() const = 0;
    // This Mac's link to the service is up.
    virtual bool linkConnected() const = 0;
    // The account's snapshot, for the session each assistant's prompts go to.
    virtual MacSnapshot snapshot() const = 0;

Q_SIGNALS:
    void projectsChanged();
    void linkChanged();
    void snapshotChanged();
};

} // namespace tolm
