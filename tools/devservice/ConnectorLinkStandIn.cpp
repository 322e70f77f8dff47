/*
 * Links Macs to accounts and keeps their state current from the connector's heartbeats. pair()
 * trades a pairing code for a device that awaits approval and a token; m_links maps that token to
 * the user and device. heartbeat() looks the device up through its token and overwrites the
 * account's record of it and its sessions. The devices themselves live in MacStandIn's accounts,
 * so removing one there ends the link at its next heartbeat. refresh() works the other way,
 * marking devices that have gone silent.
 */
#include "devservice/ConnectorLinkStandIn.h"

#include "devservice/ServiceError.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>

namespace tolm::devservice {

namespace {

// The count must be a multiple of 4, since the buffer is filled in 32-bit words and a remainder
// would stay zero. 8 bytes give 16 hex digits.
QString randomHex(int bytes) {
    QByteArray random(bytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), bytes / 4);
    return QString::fromLatin1(random.toHex());
}

// Returns null when the account has no such device. The pointer leads into the device list and
// holds only until that list changes.
MacDevice* findDevice(MacSnapshot& macs, const QString& deviceId) {
    const auto found = std::find_if(macs.devices.begin(), macs.devices.end(),
                                    [&](const MacDevice& device) { return device.id == deviceId; });
    return found == macs.devices.end() ? nullptr : &*found;
}

// The sessions a heartbeat reports, for its device; unreadable entries are skipped.
QList<MacSession> reportedSessions(const QJsonArray& sessions, const QString& deviceId) {
    QList<MacSession> found;
    for (const QJsonValue& value : sessions) {
        const QJsonObject item = value.toObject();
        const auto provider = AssistantProviders::fromRawValue(item.value("provider").toString());
        const auto state = MacSessionStates::fromRawValue(item.value("state").toString());
        const QString id = item.value("id").toString();
        // A value that is not an object reads as an empty one, so it is skipped here as well.
        if (!provider || id.isEmpty()) {
            continue;
        }
        // An unknown state counts as ready and a missing "connected" as true; only the provider
        // and the id are required.
        found.append(MacSession{id, deviceId, *provider, item.value("title").toString(),
                                item.value("cwd").toString(), state.value_or(MacSessionState::ready),
                                item.value("connected").toBool(true), std::nullopt});
    }
    return found;
}

// Takes the device, provider, session id and folder from the session, so the question belongs to
// the session it is shown in. Its own id is the same for every device.
PendingDecision demoDecision(const MacSession& session) {
    TerminalDecision decision;
    decision.id = ConnectorLinkStandIn::demoDecisionId;
    decision.kind = TerminalDecision::Kind::command;
    decision.title = QStringLiteral("List the files in this folder?");
    decision.command = QStringLiteral("ls -la");
    decision.cwd = session.cwd;
    decision.choices = QList<TerminalDecision::Choice>{{QStringLiteral("allow"), QStringLiteral("Allow")},
                                                       {QStringLiteral("deny"), QStringLiteral("Deny")}};
    return PendingDecision{session.deviceId, session.provider, session.id, decision};
}

} // namespace

ConnectorLinkStandIn::ConnectorLinkStandIn(HttpServer& server, AuthStandIn& auth, MacStandIn& macs,
                                           Clock& clock, QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_macs(macs)
    , m_clock(clock) {
    server.route("POST", QStringLiteral("/v1/connector/pair"),
                 [this](const ServerRequest& request, ServerReply reply) { pair(request, reply); });
    server.route("POST", QStringLiteral("/v1/connector/heartbeat"),
                 [this](const ServerRequest& request, ServerReply reply) { heartbeat(request, reply); });
    // Hands refresh() over to MacStandIn, so silence is worked out when an account is refreshed
    // and no timer runs here.
    m_macs.setAccountRefresher(
        [this](const QString& userId, MacAccount& account) { refresh(userId, account); });
}

void ConnectorLinkStandIn::pair(const ServerRequest& request, ServerReply reply) {
    const QJsonObject body = request.jsonBody();
    // Redeemed before anything is created, so a refused code leaves no device or link behind.
    const std::optional<QString> userId = m_macs.redeemPairingCode(body.value("code").toString());
    if (!userId) {
        ServiceError::send(reply, 400, QStringLiteral("invalid_pairing_code"),
                           QStringLiteral("This pairing code is not valid."));
        return;
    }
    const QString name = body.value("name").toString().left(64);
    MacDevice device;
    device.id = QStringLiteral("mac-") + randomHex(8);
    device.name = name.isEmpty() ? QStringLiteral("This Mac") : name;
    device.pendingApproval = true;
    // Padded to three digits: 7 becomes "007".
    device.approvalCode =
        QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000), 3, 10, QLatin1Char('0'));
    m_macs.account(*userId).macs.devices.append(device);

    const QString token = randomHex(24);
    // The -1 stands for no heartbeat yet, and refresh() passes over such links.
    m_links.insert(token, Link{*userId, device.id, -1});
    m_linkedOrder.append(device.id);
    const std::optional<StandInUser> owner = m_auth.user(*userId);
    reply.sendJson(200, {{"data", QJsonObject{{"deviceId", device.id},
                                              {"token", token},
                                              {"approvalCode", *device.approvalCode},
                                              {"ownerEmail", owner ? owner->email : QString()}}}});
}

void ConnectorLinkStandIn::heartbeat(const ServerRequest& request, ServerReply reply) {
    const std::optional<QString> token = request.bearerToken();
    // Each lookup gives end or null when the one before found nothing, so the single check on
    // device covers a missing token, an unknown token and a removed device.
    const auto link = token ? m_links.find(*token) : m_links.end();
    MacAccount* account = link != m_links.end() ? &m_macs.account(link->userId) : nullptr;
    MacDevice* device = account ? findDevice(account->macs, link->deviceId) : nullptr;
    if (!device) {
        // Removed or refused: the connector must be linked again.
        if (link != m_links.end()) {
            // Forgets the token for good; a new pairing makes a new device id and token.
            m_links.erase(link);
        }
        ServiceError::send(reply, 401, QStringLiteral("unauthorized"),
                           QStringLiteral("This Mac is no longer linked."));
        return;
    }
    link->lastSeenMilliseconds = m_clock.nowMilliseconds();
    device->transportConnected = true;
    // The transport counts as connected with any accepted heartbeat, but the device itself only
    // once it is approved and its connection is enabled.
    device->connected = device->connectionEnabled && !device->pendingApproval;

    MacSnapshot& macs = account->macs;
    const QList<MacSession> sessions =
        reportedSessions(request.jsonBody().value("sessions").toArray(), device->id);
    const QString deviceId = device->id;
    const bool approved = !device->pendingApproval;
    const bool enabled = device->connectionEnabled;
    // Each heartbeat is a full report: sessions of this device that it leaves out disappear, and
    // an empty list removes them all. Other devices' sessions stay.
    macs.sessions.removeIf([&](const MacSession& session) { return session.deviceId == deviceId; });
    macs.sessions.append(sessions);
    // The question is asked once per device, on the first heartbeat that comes after approval and
    // names a session. Earlier heartbeats leave m_asked alone, so they do not use up the chance.
    if (approved && !sessions.isEmpty() && !m_asked.contains(deviceId)) {
        m_asked.insert(deviceId);
        macs.decisions.append(demoDecision(sessions.first()));
    }
    reply.sendJson(200,
                   {{"data", QJsonObject{{"pendingApproval", !approved}, {"connectionEnabled", enabled}}}});
}

void ConnectorLinkStandIn::refresh(const QString& userId, MacAccount& account) {
    const qint64 now = m_clock.nowMilliseconds();
    for (const Link& link : std::as_const(m_links)) {
        // The account belongs to one user, so other users' links are passed over. A Mac last seen
        // at 10,000 ms still counts as connected at 40,000 and is marked silent from 40,001.
        if (link.userId != userId || link.lastSeenMilliseconds < 0 ||
            now - link.lastSeenMilliseconds <= silenceMilliseconds) {
            continue;
        }
        if (MacDevice* device = findDevice(account.macs, link.deviceId)) {
            // Only the two connection flags change; sessions and approval stay, and the next
            // heartbeat sets the flags again.
            device->transportConnected = false;
            device->connected = false;
        }
    }
}

} // namespace tolm::devservice
