#pragma once

#include "Platform/UserNotification.h"
#include "TolmAwakeShared/AwakeEnd.h"
#include "TolmCore/AssistantServerEvent.h"
#include "TolmCore/Clock.h"
#include "TolmCore/MacSnapshot.h"
#include "TolmCore/PendingDecision.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolm {

class AccountSlice;
class AssistantSocket;
class BackendClient;
class ConnectorServing;
class NoticeBoard;
class Notifier;
class PreferencesSlice;
class SessionSlice;

// Turns what the service and the connector report into the model's snapshot, link state and the user's
// notifications: applies snapshots (announcing finished sessions and new decisions), derives this Mac's
// link, approves this Mac's link when the codes match, watches for a lost connection, and reacts to live
// socket events and to the end of lid-closed mode.
class LinkAndSnapshot final : public QObject {
    Q_OBJECT

public:
    // Who asked for a snapshot. Results are applied in the order they arrive, each only while its user is
    // still the one signed in and has not signed out since: the service's latest answer is the one that
    // counts, so an action's reply is never dropped for a refresh that was served before it.
    struct Ticket {
        std::optional<QString> userId;
        quint64 signOuts = 0;
    };

    static constexpr qsizetype knownDecisionsLimit = 500;
    static constexpr qint64 disconnectedWarningMilliseconds = 180'000;
    static inline const QString linkedNotice = QStringLiteral("This Mac is linked to your Tolm account.");

    struct Collaborators {
        const AccountSlice& account;
        SessionSlice& session;
        const PreferencesSlice& preferences;
        NoticeBoard& notices;
        BackendClient& backend;
        const ConnectorServing& connector;
        // Its live conversation's decisions count as waiting too.
        const AssistantSocket& socket;
        Notifier& notifier;
        Clock& clock;
        QString home;
        // Whether the user is looking at the conversation now; a session that finishes there is not
        // announced.
        std::function<bool(const QString& conversationKey)> inView;
    };

    explicit LinkAndSnapshot(Collaborators collaborators, QObject* parent = nullptr);

    Ticket ticket() const;
    // Applies the snapshot and re-derives the link while the ticket's account is current; false when it was
    // dropped.
    bool apply(const Ticket& ticket, MacSnapshot snapshot);
    // After a sign-out nothing asked for before it is applied, even when the same user signs in again.
    void forgetRequests() { ++m_signOuts; }
    // The same user is signed in, without a sign-out since the ticket was taken.
    bool sameAccount(const Ticket& ticket) const;

    void applySnapshot(MacSnapshot snapshot);
    // Reads the connector's files again.
    void rereadLocal();
    void computeLink();
    QCoro::Task<> approveThisMacIfWaiting(std::optional<QString> expected);
    void watchConnection();
    void noteDecisions(const QList<PendingDecision>& decisions);
    void socketEvent(const AssistantServerEvent& event);
    void awakeEnded(const AwakeEnd& end);

    const QSet<QString>& knownDecisions() const { return m_knownDecisions; }

private:
    void post(const UserNotification& notification);

    Collaborators m_with;
    QSet<QString> m_busyKeys;
    QSet<QString> m_knownDecisions;
    bool m_approving = false;
    std::optional<qint64> m_disconnectedSince;
    bool m_warnedDisconnected = false;
    quint64 m_signOuts = 0;
};

} // namespace tolm
