#pragma once

#include "TolmCore/ConnectorLocalState.h"
#include "TolmCore/MacDevice.h"
#include "TolmCore/MacSession.h"
#include "TolmCore/MacSnapshot.h"
#include "TolmMac/App/LinkState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace tolm {

namespace testing {
class ModelStateWriter;
}

// What the application knows of the account's Macs and of this Mac: the service's snapshot and whether it
// could be read, this Mac's link, the connector's files, and the waiting decisions being answered. Only the
// flows that learn these values write them; each has its own signal, emitted only when it really changed.
class SessionSlice final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const MacSnapshot& snapshot() const { return m_snapshot; }
    bool snapshotLoaded() const { return m_snapshotLoaded; }
    const std::optional<QString>& snapshotError() const { return m_snapshotError; }
    const LinkState& link() const { return m_link; }
    const ConnectorLocalState& local() const { return m_local; }
    // Keys of the waiting decisions whose answer is on its way.
    const QSet<QString>& answeringInbox() const { return m_answeringInbox; }
    // The sentence of each waiting decision whose answer failed, by key.
    const QHash<QString, QString>& inboxErrors() const { return m_inboxErrors; }

    // Derived on every read.
    // This Mac's id at the service, from the connector's configuration.
    std::optional<QString> thisDeviceId() const;
    std::optional<MacDevice> thisDevice() const;
    QList<MacSession> thisMacSessions() const;
    bool thisMacBusy() const;

Q_SIGNALS:
    void snapshotChanged();
    void snapshotLoadedChanged();
    void snapshotErrorChanged();
    void linkChanged();
    void localChanged();
    void answeringInboxChanged();
    void inboxErrorsChanged();

private:
    friend class AccountFlows;
    friend class LinkAndSnapshot;
    friend class RefreshLoop;
    friend class SessionActions;
    friend class testing::ModelStateWriter;

    void setSnapshot(MacSnapshot value);
    void setSnapshotLoaded(bool value);
    void setSnapshotError(std::optional<QString> value);
    void setLink(LinkState value);
    void setLocal(ConnectorLocalState value);
    void setAnsweringInbox(QSet<QString> value);
    void setInboxErrors(QHash<QString, QString> value);

    MacSnapshot m_snapshot = MacSnapshot::empty();
    bool m_snapshotLoaded = false;
    std::optional<QString> m_snapshotError;
    LinkState m_link;
    ConnectorLocalState m_local = ConnectorLocalState::empty();
    QSet<QString> m_answeringInbox;
    QHash<QString, QString> m_inboxErrors;
};

} // namespace tolm
