/*
 * Answers the profile, session, device, pairing, selection and decision requests of a signed-in
 * user from accounts kept in memory. The constructor binds each route to a handler, which turns
 * the bearer token into a user and, except for pairing codes, into that user's account. A handler
 * checks the request fully before it changes anything, then replies with the whole new snapshot,
 * so a refused request leaves the account as it was. A successful selection is also announced by a
 * signal, and a pairing code is remembered until it is redeemed.
 */
#include "devservice/MacStandIn.h"

#include "TolmCore/DecisionAnswer.h"
#include "devservice/ServiceError.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>

namespace tolm::devservice {

namespace {

const QString prefix = QStringLiteral("/v1/");
// Ends with a slash, so what follows it in a path starts directly with the device id.
const QString devicesPrefix = QStringLiteral("/v1/mac/devices/");

QJsonObject deviceJson(const MacDevice& device) {
    QJsonObject object{{"id", device.id},
                       {"name", device.name},
                       {"connected", device.connected},
                       {"connectionEnabled", device.connectionEnabled},
                       {"transportConnected", device.transportConnected},
                       {"pendingApproval", device.pendingApproval},
                       {"tokenExpired", device.tokenExpired}};
    // Left out when there is none, so a client tests for the key and not for null.
    if (device.approvalCode) {
        object.insert("approvalCode", *device.approvalCode);
    }
    return object;
}

QJsonObject sessionJson(const MacSession& session) {
    QJsonObject object{{"id", session.id},
                       {"deviceId", session.deviceId},
                       {"provider", AssistantProviders::rawValue(session.provider)},
                       {"title", session.title},
                       {"cwd", session.cwd},
                       {"state", MacSessionStates::rawValue(session.state)},
                       {"connected", session.connected}};
    if (session.model) {
        object.insert("model", *session.model);
    }
    return object;
}

QJsonObject questionJson(const TerminalQuestion& question) {
    QJsonObject object{{"id", question.id},
                       {"header", question.header},
                       {"question", question.question},
                       {"isOther", question.isOther},
                       {"isSecret", question.isSecret}};
    // No list and an empty list stay different: the first omits the key, the second sends [].
    if (question.options) {
        QJsonArray options;
        for (const auto& option : *question.options) {
            options.append(QJsonObject{{"label", option.label}, {"description", option.description}});
        }
        object.insert("options", options);
    }
    return object;
}

QJsonObject decisionJson(const TerminalDecision& decision) {
    QJsonObject object{{"id", decision.id},
                       {"kind", TerminalDecision::kindRawValue(decision.kind)},
                       {"title", decision.title}};
    // Adds a text only if it is set; an empty but set text is still sent.
    const auto optional = [&object](const char* key, const std::optional<QString>& value) {
        if (value) {
            object.insert(QLatin1String(key), *value);
        }
    };
    optional("message", decision.message);
    optional("command", decision.command);
    optional("cwd", decision.cwd);
    if (decision.questions) {
        QJsonArray questions;
        for (const auto& question : *decision.questions) {
            questions.append(questionJson(question));
        }
        object.insert("questions", questions);
    }
    if (decision.choices) {
        QJsonArray choices;
        for (const auto& choice : *decision.choices) {
            choices.append(QJsonObject{{"id", choice.id}, {"label", choice.label}});
        }
        object.insert("choices", choices);
    }
    return object;
}

// The answer in the body, when it has the shape the decision's kind asks for and passes its checks.
std::optional<DecisionAnswer> answerIn(const QJsonObject& body, const TerminalDecision& decision) {
    DecisionAnswer answer;
    // A missing key leaves that part of the answer unset, while a key of the wrong type fails the
    // whole body. {"answers":{"q1":["a","b"]}} becomes q1 with the texts a and b; a number in
    // place of "b" makes the result empty.
    if (body.contains("answers")) {
        if (!body.value("answers").isObject()) {
            return std::nullopt;
        }
        QMap<QString, QStringList> answers;
        const QJsonObject given = body.value("answers").toObject();
        for (auto it = given.begin(); it != given.end(); ++it) {
            if (!it.value().isArray()) {
                return std::nullopt;
            }
            QStringList texts;
            for (const QJsonValue& text : it.value().toArray()) {
                if (!text.isString()) {
                    return std::nullopt;
                }
                texts.append(text.toString());
            }
            answers.insert(it.key(), texts);
        }
        answer.answers = answers;
    }
    if (body.contains("choice")) {
        if (!body.value("choice").isString()) {
            return std::nullopt;
        }
        answer.choice = body.value("choice").toString();
    }
    // Up to here only JSON types were checked. Whether the parts fit this decision, including a
    // body that had neither key, is left to isValid().
    if (!answer.isValid(decision)) {
        return std::nullopt;
    }
    return answer;
}

} // namespace

MacStandIn::MacStandIn(HttpServer& server, AuthStandIn& auth, QObject* parent)
    : QObject(parent)
    , m_auth(auth) {
    // Turns a member function into a handler for the server. The closure keeps `this`, and the
    // server has no way to remove a route, so this object must live as long as requests can
    // arrive.
    const auto bind = [this](void (MacStandIn::*handler)(const ServerRequest&, ServerReply)) {
        return [this, handler](const ServerRequest& request, ServerReply reply) {
            (this->*handler)(request, reply);
        };
    };
    server.route("GET", prefix + QStringLiteral("profile"), bind(&MacStandIn::profile));
    server.route("GET", prefix + QStringLiteral("mac/sessions"), bind(&MacStandIn::sessions));
    // The two methods share a prefix and read the rest of the path differently: POST expects an id
    // and an action, DELETE an id alone.
    server.routePrefix("POST", devicesPrefix, bind(&MacStandIn::device));
    server.routePrefix("DELETE", devicesPrefix, bind(&MacStandIn::removeDevice));
    server.route("POST", prefix + QStringLiteral("mac/pair/code"), bind(&MacStandIn::pairingCode));
    server.route("POST", prefix + QStringLiteral("mac/select"), bind(&MacStandIn::select));
    server.route("POST", prefix + QStringLiteral("mac/decisions/respond"), bind(&MacStandIn::respond));
}

// Creates the account at first use as a copy of the default one, so users change their own data
// and not each other's. Changing the default later does not touch accounts that already exist.
MacAccount& MacStandIn::account(const QString& userId) {
    auto found = m_accounts.find(userId);
    if (found == m_accounts.end()) {
        found = m_accounts.insert(userId, m_defaultAccount);
    }
    return *found;
}

// Builds the body that listing and every change of devices, selection or decisions reply with, so
// a client can replace its state instead of patching it. "selected" is an object keyed by provider
// and therefore holds at most one session for each.
QJsonObject MacStandIn::snapshotJson(const MacSnapshot& snapshot) {
    QJsonArray devices;
    for (const auto& device : snapshot.devices) {
        devices.append(deviceJson(device));
    }
    QJsonArray sessions;
    for (const auto& session : snapshot.sessions) {
        sessions.append(sessionJson(session));
    }
    QJsonObject selected;
    for (auto it = snapshot.selected.begin(); it != snapshot.selected.end(); ++it) {
        selected.insert(AssistantProviders::rawValue(it.key()),
                        QJsonObject{{"deviceId", it->deviceId}, {"sessionId", it->sessionId}});
    }
    QJsonArray decisions;
    for (const auto& pending : snapshot.decisions) {
        decisions.append(QJsonObject{{"deviceId", pending.deviceId},
                                     {"provider", AssistantProviders::rawValue(pending.provider)},
                                     {"sessionId", pending.sessionId},
                                     {"decision", decisionJson(pending.decision)}});
    }
    return {{"data", QJsonObject{{"devices", devices},
                                 {"sessions", sessions},
                                 {"selected", selected},
                                 {"decisions", decisions}}}};
}

// The entries refer to each other by id and must be changed together. The ready session is the
// selected one; the busy one has the open decision and is not selected, so selecting it passes the
// busy check in select().
MacAccount MacStandIn::demoAccount() {
    const QString deviceId = QStringLiteral("demo-mac");
    MacAccount account;
    account.macs.devices.append(
        MacDevice{deviceId, QStringLiteral("Demo Mac"), true, true, true, false, std::nullopt, false});
    account.macs.sessions.append(MacSession{QStringLiteral("demo-claude-1"), deviceId,
                                            AssistantProvider::claude, QStringLiteral("Tidy the login form"),
                                            QStringLiteral("/Users/demo/Projects/site"),
                                            MacSessionState::ready, true, QStringLiteral("sonnet")});
    account.macs.sessions.append(MacSession{
        QStringLiteral("demo-codex-1"), deviceId, AssistantProvider::codex,
        QStringLiteral("Speed up the image resizer"), QStringLiteral("/Users/demo/Projects/gallery"),
        MacSessionState::busy, true, std::nullopt});
    account.macs.selected.insert(AssistantProvider::claude, MacSelection{deviceId, "demo-claude-1"});
    TerminalDecision decision;
    decision.id = QStringLiteral("demo-decision-1");
    decision.kind = TerminalDecision::Kind::command;
    decision.title = QStringLiteral("Run the test suite?");
    decision.command = QStringLiteral("npm test");
    decision.cwd = QStringLiteral("/Users/demo/Projects/gallery");
    decision.choices = QList<TerminalDecision::Choice>{{QStringLiteral("allow"), QStringLiteral("Allow")},
                                                       {QStringLiteral("deny"), QStringLiteral("Deny")}};
    account.macs.decisions.append(
        PendingDecision{deviceId, AssistantProvider::codex, QStringLiteral("demo-codex-1"), decision});
    return account;
}

// Sends the 401 itself when it returns nothing, so the caller just has to return. A missing token
// and an unknown one get the same answer.
std::optional<QString> MacStandIn::authorizedUser(const ServerRequest& request, ServerReply& reply) {
    const std::optional<QString> token = request.bearerToken();
    const std::optional<QString> userId = token ? m_auth.userForAccessToken(*token) : std::nullopt;
    if (!userId) {
        ServiceError::send(reply, 401, QStringLiteral("unauthorized"),
                           QStringLiteral("The access token is not valid."));
    }
    return userId;
}

// Null means the 401 has been sent. Otherwise the account exists afterwards, even if this is the
// user's first request.
MacAccount* MacStandIn::authorize(const ServerRequest& request, ServerReply& reply) {
    const std::optional<QString> userId = authorizedUser(request, reply);
    if (!userId) {
        return nullptr;
    }
    MacAccount& found = account(*userId);
    // Runs before the handler looks at the account, so whatever the refresher brings up to date is
    // part of this very reply.
    if (m_refresher) {
        m_refresher(*userId, found);
    }
    return &found;
}

// A code works once: the first call returns its user and removes it, a second one finds nothing.
// The user id is copied out first because erasing destroys the entry.
std::optional<QString> MacStandIn::redeemPairingCode(const QString& code) {
    const auto found = m_pairingCodeUsers.constFind(code);
    if (found == m_pairingCodeUsers.constEnd()) {
        return std::nullopt;
    }
    const QString userId = *found;
    m_pairingCodeUsers.erase(found);
    return userId;
}

void MacStandIn::profile(const ServerRequest& request, ServerReply reply) {
    if (MacAccount* account = authorize(request, reply)) {
        // A user without a profile gets 200 with "data" set to null, which a client can tell from
        // a refused token.
        reply.sendJson(200, {{"data", account->profile ? QJsonValue(*account->profile) : QJsonValue()}});
    }
}

void MacStandIn::sessions(const ServerRequest& request, ServerReply reply) {
    if (MacAccount* account = authorize(request, reply)) {
        reply.sendJson(200, snapshotJson(account->macs));
    }
}

void MacStandIn::device(const ServerRequest& request, ServerReply reply) {
    MacAccount* account = authorize(request, reply);
    if (!account) {
        return;
    }
    // For "/v1/mac/devices/demo-mac/approval" the rest is "demo-mac/approval" with the slash at 8,
    // giving the id "demo-mac", the action "approval" and the flag "allow". Splitting at the last
    // slash keeps an id that contains one whole.
    const QString rest = request.path.mid(devicesPrefix.size());
    const qsizetype slash = rest.lastIndexOf(u'/');
    const QString deviceId = rest.left(slash);
    const QString action = rest.mid(slash + 1);
    const QString flagKey = action == u"approval"     ? QStringLiteral("allow")
                            : action == u"connection" ? QStringLiteral("enabled")
                                                      : QString();
    // A slash at -1 means that no action was given, and at 0 that the id is empty; an empty flag
    // key means an unknown action.
    if (slash <= 0 || flagKey.isEmpty()) {
        ServiceError::send(reply, 404, QStringLiteral("not_found"), QStringLiteral("Not found."));
        return;
    }
    const QJsonValue flag = request.jsonBody().value(flagKey);
    // Only a JSON true or false counts. A missing flag, 1 or "true" gets 400, so none of them is
    // taken for a refusal, which would remove the device.
    if (!flag.isBool()) {
        ServiceError::send(reply, 400, QStringLiteral("invalid_request"),
                           QStringLiteral("Missing \"%1\".").arg(flagKey));
        return;
    }
    MacSnapshot& macs = account->macs;
    // An iterator into the stored list, because the device is changed in place below.
    auto device = std::find_if(macs.devices.begin(), macs.devices.end(),
                               [&deviceId](const MacDevice& device) { return device.id == deviceId; });
    if (device == macs.devices.end()) {
        ServiceError::send(reply, 404, QStringLiteral("device_not_found"),
                           QStringLiteral("This Mac is not linked."));
        return;
    }
    if (flagKey == u"allow") {
        // Approval can be settled once: after a yes the flag is clear, and a repeated request gets
        // 409.
        if (!device->pendingApproval) {
            ServiceError::send(reply, 409, QStringLiteral("approval_missing"),
                               QStringLiteral("No approval is pending."));
            return;
        }
        if (flag.toBool()) {
            device->pendingApproval = false;
            device->approvalCode.reset();
        } else {
            // Refusing removes the device with all that belongs to it. The iterator `device` is no
            // longer valid after this call.
            forgetDevice(macs, deviceId);
        }
    } else {
        device->connectionEnabled = flag.toBool();
        // Connected needs both the user's switch and a live transport. Switching off makes it
        // false at once; switching on again makes it true only if the transport is still up.
        device->connected = device->connectionEnabled && device->transportConnected;
    }
    reply.sendJson(200, snapshotJson(macs));
}

void MacStandIn::removeDevice(const ServerRequest& request, ServerReply reply) {
    MacAccount* account = authorize(request, reply);
    if (!account) {
        return;
    }
    // The whole rest of the path is the id, so "demo-mac/approval" is looked up as one id here,
    // unlike in device().
    const QString deviceId = request.path.mid(devicesPrefix.size());
    if (!account->macs.device(deviceId)) {
        ServiceError::send(reply, 404, QStringLiteral("device_not_found"),
                           QStringLiteral("This Mac is not linked."));
        return;
    }
    forgetDevice(account->macs, deviceId);
    reply.sendJson(200, snapshotJson(account->macs));
}

void MacStandIn::pairingCode(const ServerRequest& request, ServerReply reply) {
    // Needs only the user, so asking for a code neither creates an account nor runs the refresher.
    const std::optional<QString> userId = authorizedUser(request, reply);
    if (!userId) {
        return;
    }
    // The bound is exclusive, giving 0 to 999999, padded with zeros to six digits: 42 becomes
    // "000042".
    const QString code =
        QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1'000'000), 6, 10, QLatin1Char('0'));
    // The list keeps codes after they are redeemed; the map holds the ones still open, with the
    // user each belongs to.
    m_pairingCodes.append(code);
    m_pairingCodeUsers.insert(code, *userId);
    reply.sendJson(200, {{"data", QJsonObject{{"code", code}}}});
}

// The checks run from existence to state: the session must be listed, then reachable, then the
// provider's current session must not be busy. The first that fails decides the error code.
void MacStandIn::select(const ServerRequest& request, ServerReply reply) {
    MacAccount* account = authorize(request, reply);
    if (!account) {
        return;
    }
    const QJsonObject body = request.jsonBody();
    const auto provider = AssistantProviders::fromRawValue(body.value("provider").toString());
    const QString deviceId = body.value("deviceId").toString();
    const QString sessionId = body.value("sessionId").toString();
    MacSnapshot& macs = account->macs;
    const auto session =
        std::find_if(macs.sessions.begin(), macs.sessions.end(), [&](const MacSession& item) {
            // An unknown provider matches no session and so ends in the same 404 as an unknown id.
            // The session has to belong to the given device and provider as well.
            return provider && item.provider == *provider && item.deviceId == deviceId &&
                   item.id == sessionId;
        });
    if (session == macs.sessions.end()) {
        ServiceError::send(reply, 404, QStringLiteral("session_not_found"),
                           QStringLiteral("This session is not listed."));
        return;
    }
    const std::optional<MacDevice> device = macs.device(deviceId);
    // The session's own flag decides first. A device missing from the list does not block the
    // choice; one that is listed must have its connection enabled.
    if (!session->connected || (device && !device->connectionEnabled)) {
        ServiceError::send(reply, 409, QStringLiteral("terminal_offline"),
                           QStringLiteral("The Mac is offline."));
        return;
    }
    // Only the session now selected for the same provider can block the change. If A is selected
    // and busy, choosing B gets 409, while choosing A again passes because its id equals the
    // requested one. A busy session that is not selected does not matter.
    if (const auto current = macs.selected.constFind(*provider); current != macs.selected.constEnd()) {
        const bool busyElsewhere =
            std::any_of(macs.sessions.begin(), macs.sessions.end(), [&](const MacSession& item) {
                return item.provider == *provider && item.deviceId == current->deviceId &&
                       item.id == current->sessionId && item.state == MacSessionState::busy &&
                       item.id != sessionId;
            });
        if (busyElsewhere) {
            ServiceError::send(reply, 409, QStringLiteral("terminal_busy"),
                               QStringLiteral("The current task is running."));
            return;
        }
    }
    // Replaces this provider's earlier choice and leaves those of other providers alone.
    macs.selected.insert(*provider, MacSelection{deviceId, sessionId});
    // A copy, so the signal's argument stays whole even if a receiver changes the account's
    // sessions. The signal comes after the reply has been handed over, so receivers act on a
    // selection the client has been told of.
    const MacSession chosen = *session;
    reply.sendJson(200, snapshotJson(macs));
    Q_EMIT sessionSelected(chosen);
}

void MacStandIn::respond(const ServerRequest& request, ServerReply reply) {
    MacAccount* account = authorize(request, reply);
    if (!account) {
        return;
    }
    const QJsonObject body = request.jsonBody();
    const auto provider = AssistantProviders::fromRawValue(body.value("provider").toString());
    MacSnapshot& macs = account->macs;
    const auto pending =
        std::find_if(macs.decisions.begin(), macs.decisions.end(), [&](const PendingDecision& item) {
            // All four values must match, so an answer meant for another session cannot settle a
            // decision that happens to have the same id.
            return provider && item.provider == *provider &&
                   item.deviceId == body.value("deviceId").toString() &&
                   item.sessionId == body.value("sessionId").toString() &&
                   item.decision.id == body.value("decisionId").toString();
        });
    if (pending == macs.decisions.end()) {
        ServiceError::send(reply, 409, QStringLiteral("decision_not_pending"),
                           QStringLiteral("This request is no longer waiting for an answer."));
        return;
    }
    // Checked before the decision is removed: an answer that does not fit leaves it waiting, and
    // the client can try again. After a fitting one, a repeat finds nothing and gets 409.
    if (!answerIn(body, pending->decision)) {
        ServiceError::send(reply, 400, QStringLiteral("invalid_answer"),
                           QStringLiteral("The answer does not fit the request."));
        return;
    }
    macs.decisions.erase(pending);
    // Keeps the body as it was received, not the parsed answer, so it shows exactly what the
    // client sent.
    m_answers.append(body);
    reply.sendJson(200, snapshotJson(macs));
}

// Removes the device and everything that names it, so no snapshot refers to a device that is gone;
// for the demo account all four parts end up empty. The id must not be a reference into `macs`,
// because the first removal could destroy it while the later ones still compare with it.
void MacStandIn::forgetDevice(MacSnapshot& macs, const QString& deviceId) {
    macs.devices.removeIf([&](const MacDevice& device) { return device.id == deviceId; });
    macs.sessions.removeIf([&](const MacSession& session) { return session.deviceId == deviceId; });
    macs.decisions.removeIf([&](const PendingDecision& pending) { return pending.deviceId == deviceId; });
    for (auto it = macs.selected.begin(); it != macs.selected.end();) {
        // erase() returns the entry after the removed one, so the iterator is advanced only when
        // nothing was erased.
        it = it->deviceId == deviceId ? macs.selected.erase(it) : std::next(it);
    }
}

} // namespace tolm::devservice
