#pragma once

#include "TolmCore/AssistantToolsStatus.h"
#include "TolmMac/Connector/AssistantInstall.h"

#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

namespace tolm {

// What the assistant tools and Zudivuv cards read of the assistants on this Mac, and the one command they
// give. Each signal fires only when its slice changed.
class AssistantToolsFeed : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The connector's tools report, one row per assistant; empty when there is nothing to report.
    virtual QList<AssistantToolsStatus> tools() const = 0;
    virtual AssistantInstalls installs() const = 0;
    // A connector setup runs now, from any place.
    virtual bool setupRunning() const = 0;
    virtual bool signedIn() const = 0;

    // Stops the connector, sets it up again and starts it; the outcome comes back as state and notice.
    virtual QCoro::Task<> restartConnectorForUpdate() = 0;

Q_SIGNALS:
    void toolsChanged();
    void installsChanged();
    void setupRunningChanged();
    void userChanged();
};

} // namespace tolm
