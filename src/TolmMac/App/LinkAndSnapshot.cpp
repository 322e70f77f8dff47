/*
 * Takes in server snapshots and the connector's local state, works out the link state from both,
 * and posts the notifications that follow from a change. A snapshot enters through apply(), which
 * checks the requester's ticket, stores it, compares busy sessions and decisions with those known
 * before, and recomputes the link. Approval and the watch for a lost connection then act on that
 * link. State lives partly in the shared session slice and partly here, as the busy keys, the
 * known decisions and the time of the disconnection.
 */
#include "TolmMac/App/LinkAndSnapshot.h"

#include "Platform/Notifier.h"
#include "TolmAwakeShared/AwakeEndReason.h"
#include "TolmCore/Error.h"
#include "TolmMac/App/AccountSlice.h"
#include "TolmMac/App/AppNotifications.h"
#include "TolmMac/App/FailureSentence.h"
#include "TolmMac/App/LiveSessionKey.h"
#include "TolmMac/App/NoticeBoard.h"
#include "TolmMac/App/PendingDecisions.h"
#include "TolmMac/App/PreferencesSlice.h"
#include "TolmMac/App/SessionSlice.h"
#include "TolmMac/Backend/AssistantSocket.h"
#include "TolmMac/Backend/BackendClient.h"
#include "TolmMac/Connector/ConnectorServing.h"
#include "TolmMac/Support/Log.h"

#include <QPointer>

namespace tolm {

LinkAndSnapshot::LinkAndSnapshot(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_with(std::move(collaborators)) {}

// Taken before a request and handed to apply() with the reply, so that a late reply can be told
// from a current one.
LinkAndSnapshot::Ticket LinkAndSnapshot::ticket() const {
    return Ticket{m_with.account.account().userId(), m_signOuts};
}

bool LinkAndSnapshot::sameAccount(const Ticket& ticket) const {
    // A ticket without a user matches nothing, not even a signed-out account. The user id alone is
    // not enough: once m_signOuts has moved on, the reply is dropped even if the same user is
    // back.
    return ticket.userId && ticket.userId == m_with.account.account().userId() &&
           ticket.signOuts == m_signOuts;
}

bool LinkAndSnapshot::apply(const Ticket& ticket, MacSnapshot snapshot) {
    if (!sameAccount(ticket)) {
        return false;
    }
    applySnapshot(std::move(snapshot));
    computeLink();
    return true;
}

void LinkAndSnapshot::applySnapshot(MacSnapshot snapshot) {
    // Copied before the snapshot is replaced, since finished sessions are found by comparing the
    // old and new busy sets.
    const QSet<QString> previous = m_busyKeys;
    m_with.session.setSnapshot(std::move(snapshot));
    m_with.session.setSnapshotLoaded(true);
    m_busyKeys.clear();
    for (const MacSession& session : m_with.session.thisMacSessions()) {
        if (session.state == MacSessionState::busy) {
            m_busyKeys.insert(session.conversationKey());
        }
    }
    // With A and B busy before and B busy now, A is looked at. It is announced if the new snapshot
    // still has it and it is ready; a session that vanished or is in another state is passed over.
    for (const QString& key : previous - m_busyKeys) {
        const MacSnapshot& current = m_with.session.snapshot();
        const auto session =
            std::find_if(current.sessions.cbegin(), current.sessions.cend(),
                         [&](const MacSession& each) { return each.conversationKey() == key; });
        if (session == current.sessions.cend() || session->state != MacSessionState::ready) {
            continue;
        }
        // The callback may be unset, and then no session counts as being in view.
        if (m_with.inView && m_with.inView(key)) {
            continue;
        }
        post(AppNotifications::finished(*session, m_with.clock.nowMilliseconds(), m_with.home));
    }
    // Comes after the snapshot is stored, because the decision notifications are built from the
    // stored one.
    noteDecisions(m_with.session.snapshot().decisions);
}

void LinkAndSnapshot::rereadLocal() {
    m_with.session.setLocal(ConnectorLocalState::read(m_with.connector.paths(), m_with.clock));
}

// The order of the checks decides the result: the local configuration first, then the snapshot,
// then the device in it. A device that waits for approval and also has an expired token is shown
// as waiting, since that test comes first.
void LinkAndSnapshot::computeLink() {
    using Kind = LinkState::Kind;
    const ConnectorLocalState& local = m_with.session.local();
    const auto whenNotConnected = [&] {
        return LinkState::of(local.running ? Kind::connecting : Kind::stopped);
    };
    if (!local.config) {
        m_with.session.setLink(LinkState::of(local.installed ? Kind::notLinked : Kind::notInstalled));
        return;
    }
    // Until a snapshot has loaded there is no device list to judge by, so a missing device must
    // not yet read as linked elsewhere.
    if (!m_with.session.snapshotLoaded()) {
        m_with.session.setLink(whenNotConnected());
        return;
    }
    const std::optional<MacDevice> device = m_with.session.thisDevice();
    if (!device) {
        m_with.session.setLink(
            LinkState::of(local.needsSignInAgain() ? Kind::signInAgain : Kind::linkedElsewhere));
    } else if (device->pendingApproval) {
        m_with.session.setLink(LinkState::waitingForApproval(device->approvalCode));
    } else if (device->tokenExpired || local.needsSignInAgain()) {
        m_with.session.setLink(LinkState::of(Kind::signInAgain));
    } else if (device->connected && !m_with.session.snapshotError()) {
        // A service that could not be reached in the last pass cannot vouch for this Mac's connection.
        m_with.session.setLink(LinkState::of(Kind::connected));
    } else {
        m_with.session.setLink(whenNotConnected());
    }
}

// Approves this Mac when the code the service shows equals the one known here. The caller's code
// takes precedence; without one, the code in the local configuration is used.
QCoro::Task<> LinkAndSnapshot::approveThisMacIfWaiting(std::optional<QString> expected) {
    const LinkState link = m_with.session.link();
    if (m_approving || link.kind != LinkState::Kind::waitingForApproval || !link.approvalCode ||
        !m_with.session.local().config) {
        co_return;
    }
    const QString deviceId = m_with.session.local().config->deviceId();
    std::optional<QString> code = expected;
    if (!code && m_with.session.local().config->approval) {
        code = m_with.session.local().config->approval->code;
    }
    // Only an exact match approves: the codes are compared as they are, without trimming or case folding.
    if (!code || *code != *link.approvalCode) {
        co_return;
    }
    // Lets one approval request run at a time. It is lowered on success and on failure; left
    // raised, it would block every later approval.
    m_approving = true;
    QPointer<LinkAndSnapshot> self(this);
    const Ticket request = ticket();
    try {
        MacSnapshot approved = co_await m_with.backend.approve(deviceId, true);
        if (!self) {
            co_return;
        }
        m_approving = false;
        // If the account changed during the request, the returned snapshot is dropped and no
        // success notice appears.
        if (apply(request, std::move(approved))) {
            m_with.notices.show(Notice::Tone::success, linkedNotice);
        }
    } catch (...) {
        if (!self) {
            co_return;
        }
        m_approving = false;
        // A failed approval is logged and not shown. The link is left as it is, so a later call
        // can try again.
        qCCritical(Log::app()).noquote()
            << "approval failed:" << failureSentence(std::current_exception(), QStringLiteral("unknown"));
    }
}

// Has to be called repeatedly: a call only compares the time, and no timer is set here.
void LinkAndSnapshot::watchConnection() {
    if (!m_with.preferences.onboardingComplete() || !m_with.account.account().isSignedIn()) {
        return;
    }
    using Kind = LinkState::Kind;
    const Kind link = m_with.session.link().kind;
    if (link == Kind::connected) {
        m_disconnectedSince.reset();
        m_warnedDisconnected = false;
        return;
    }
    // The remaining states neither start nor reset the measured time.
    if (link != Kind::stopped && link != Kind::connecting && link != Kind::signInAgain) {
        return;
    }
    const qint64 now = m_with.clock.monotonicMilliseconds();
    // The first call that finds the connection down sets the start, and a change between stopped
    // and connecting keeps it. The monotonic clock is used so that a changed system time does not
    // matter.
    if (!m_disconnectedSince) {
        m_disconnectedSince = now;
    }
    // One warning per disconnection; reaching the connected state clears the mark and allows the
    // next.
    if (!m_warnedDisconnected && now - *m_disconnectedSince > disconnectedWarningMilliseconds) {
        m_warnedDisconnected = true;
        post(AppNotifications::disconnected());
    }
}

// Gets decisions both from snapshots and from live socket events. The known ids keep a decision
// that arrives by both ways from being announced twice.
void LinkAndSnapshot::noteDecisions(const QList<PendingDecision>& decisions) {
    for (const PendingDecision& decision : decisions) {
        const QString id = decision.id();
        if (m_knownDecisions.contains(id)) {
            continue;
        }
        m_knownDecisions.insert(id);
        post(AppNotifications::decision(decision, m_with.session.snapshot()));
    }
    if (m_knownDecisions.size() <= knownDecisionsLimit) {
        return;
    }
    // Every decision still waiting stays known, so that none is announced twice.
    QSet<QString> kept;
    for (const PendingDecision& decision : decisions) {
        kept.insert(decision.id());
    }
    // The list passed in may cover a single live session, so the decisions waiting elsewhere are
    // added from the snapshot and the socket state. The set can stay above the limit if that many
    // are still waiting.
    for (const PendingDecision& decision :
         PendingDecisions::merge(m_with.session.snapshot().decisions, m_with.socket.state())) {
        kept.insert(decision.id());
    }
    m_knownDecisions = kept;
}

void LinkAndSnapshot::socketEvent(const AssistantServerEvent& event) {
    const auto* state = event.as<AssistantServerEvent::StatePayload>();
    // Events other than a state payload, and those whose session key does not parse, are ignored.
    if (state == nullptr || !LiveSessionKey::parse(state->sessionKey)) {
        return;
    }
    noteDecisions(PendingDecisions::live(state->sessionKey, state->decisions));
}

void LinkAndSnapshot::awakeEnded(const AwakeEnd& end) {
    post(AppNotifications::awakeEnded(end));
    // The notice is shown in addition, so the reason appears even where notifications are not
    // available.
    m_with.notices.show(Notice::Tone::warning, AwakeEndReasons::explanation(end.reason));
}

// A notification is dropped, not queued, while the notifier is unavailable.
void LinkAndSnapshot::post(const UserNotification& notification) {
    Notifier& notifier = m_with.notifier;
    if (notifier.available()) {
        notifier.post(notification);
    }
}

} // namespace tolm
