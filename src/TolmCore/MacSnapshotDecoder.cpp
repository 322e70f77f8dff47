/*
 * Turns a response body into a snapshot with two levels of strictness. A body that is not an
 * object, or lacks its device or session array, throws; a bad entry inside a list is dropped and
 * the rest is kept. Each reader below turns one JSON value into an item or nothing, and
 * readLeading() feeds the accepted items to a sink that stores them. Sessions and decisions pass
 * through a set of keys on the way, so the first of several equals wins.
 */
#include "TolmCore/MacSnapshotDecoder.h"

#include "TolmCore/ApprovalNumber.h"
#include "TolmCore/DecisionDecoder.h"
#include "TolmCore/SnapshotDecodingError.h"
#include "TolmCore/TolerantJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace tolm::MacSnapshotDecoder {

namespace {

using TolerantJSON::flag;
using TolerantJSON::string;

// A missing provider and one with an unknown name both give nothing, so callers need a single
// test.
std::optional<AssistantProvider> provider(const QJsonObject& object, QLatin1StringView key) {
    const auto raw = string(object, key);
    return raw ? AssistantProviders::fromRawValue(*raw) : std::nullopt;
}

std::optional<MacDevice> readDevice(const QJsonValue& value) {
    // toObject() gives an empty object for any other kind of value, so the fields can be read
    // before isObject() is tested.
    const QJsonObject object = value.toObject();
    auto id = string(object, QLatin1StringView("id"));
    auto name = string(object, QLatin1StringView("name"));
    if (!value.isObject() || !id || !name) {
        return std::nullopt;
    }
    MacDevice device;
    device.id = std::move(*id);
    device.name = std::move(*name);
    // The fallbacks repeat the initial values in MacDevice and should change together with them.
    // connectionEnabled is the only one that is true.
    device.connected = flag(object, QLatin1StringView("connected"), false);
    device.connectionEnabled = flag(object, QLatin1StringView("connectionEnabled"), true);
    device.transportConnected = flag(object, QLatin1StringView("transportConnected"), false);
    device.pendingApproval = flag(object, QLatin1StringView("pendingApproval"), false);
    device.approvalCode = ApprovalNumber::valid(object.value(QLatin1StringView("approvalCode")));
    device.tokenExpired = flag(object, QLatin1StringView("tokenExpired"), false);
    return device;
}

std::optional<MacSession> readSession(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    auto id = string(object, QLatin1StringView("id"));
    auto deviceId = string(object, QLatin1StringView("deviceId"));
    const auto assistant = provider(object, QLatin1StringView("provider"));
    auto title = string(object, QLatin1StringView("title"));
    auto cwd = string(object, QLatin1StringView("cwd"));
    const auto stateText = string(object, QLatin1StringView("state"));
    // A state this program does not know leaves `state` empty, and the test below then drops the
    // whole session instead of showing it under a guessed state.
    const auto state = stateText ? MacSessionStates::fromRawValue(*stateText) : std::nullopt;
    // These six fields are required. `connected` falls back to false and `model` may stay absent,
    // so neither costs the session its place.
    if (!id || !deviceId || !assistant || !title || !cwd || !state) {
        return std::nullopt;
    }
    MacSession session;
    session.id = std::move(*id);
    session.deviceId = std::move(*deviceId);
    session.provider = *assistant;
    session.title = std::move(*title);
    session.cwd = std::move(*cwd);
    session.state = *state;
    session.connected = flag(object, QLatin1StringView("connected"), false);
    session.model = string(object, QLatin1StringView("model"));
    return session;
}

std::optional<MacSelection> readSelection(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    auto deviceId = string(object, QLatin1StringView("deviceId"));
    auto sessionId = string(object, QLatin1StringView("sessionId"));
    if (!value.isObject() || !deviceId || !sessionId) {
        return std::nullopt;
    }
    return MacSelection{std::move(*deviceId), std::move(*sessionId)};
}

std::optional<PendingDecision> readPendingDecision(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    auto deviceId = string(object, QLatin1StringView("deviceId"));
    const auto assistant = provider(object, QLatin1StringView("provider"));
    auto sessionId = string(object, QLatin1StringView("sessionId"));
    if (!deviceId || !assistant || !sessionId) {
        return std::nullopt;
    }
    // The identifying fields are checked first, so the decision itself is decoded only for an
    // entry that could be kept.
    auto decision = DecisionDecoder::decode(object.value(QLatin1StringView("decision")));
    if (!decision) {
        return std::nullopt;
    }
    return PendingDecision{std::move(*deviceId), *assistant, std::move(*sessionId), std::move(*decision)};
}

// Reads at most `limit` leading elements; a skipped element is not replaced by a later one.
template <typename Reader, typename Sink>
void readLeading(const QJsonArray& array, qsizetype limit, Reader read, Sink sink) {
    // The limit counts elements looked at, not items kept: with a limit of 3 and an unreadable
    // second element, two items come out even if the array has a fourth. This bounds the work
    // whatever the array's length.
    const qsizetype count = std::min(array.size(), limit);
    for (qsizetype index = 0; index < count; ++index) {
        if (auto item = read(array.at(index))) {
            sink(std::move(*item));
        }
    }
}

} // namespace

MacSnapshot decode(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        throw SnapshotDecodingError();
    }
    QJsonObject root = document.object();
    // The content may sit inside a "data" object or directly at the top level. Once "data" is an
    // object, only its members are looked at; a "data" of another type is ignored and the outer
    // object is used.
    if (const QJsonValue data = root.value(QLatin1StringView("data")); data.isObject()) {
        root = data.toObject();
    }
    const QJsonValue devices = root.value(QLatin1StringView("devices"));
    const QJsonValue sessions = root.value(QLatin1StringView("sessions"));
    // Empty arrays are accepted and give empty lists. A missing array must throw, or a malformed
    // reply would look like an account without Macs.
    if (!devices.isArray() || !sessions.isArray()) {
        throw SnapshotDecodingError();
    }

    MacSnapshot snapshot;
    readLeading(devices.toArray(), maximumDevices, readDevice,
                [&](MacDevice device) { snapshot.devices.append(std::move(device)); });

    // Upholds the rule that no two sessions in a snapshot share a conversation key. Duplicates are
    // removed after the limit is applied, so each one uses up a place.
    QSet<QString> keys;
    readLeading(sessions.toArray(), maximumSessions, readSession, [&](MacSession session) {
        // The key is built before the session is moved, since its parts are taken from the
        // session's own strings.
        QString key = session.conversationKey();
        if (!keys.contains(key)) {
            keys.insert(std::move(key));
            snapshot.sessions.append(std::move(session));
        }
    });

    // Selections and decisions are optional: if either is missing or of the wrong type, its part
    // of the snapshot stays empty and the rest is still returned.
    if (const QJsonValue selected = root.value(QLatin1StringView("selected")); selected.isObject()) {
        const QJsonObject byProvider = selected.toObject();
        // Going through the known providers, not the object's keys, leaves unknown providers out.
        // An absent one reads as an undefined value, which readSelection() turns into nothing. A
        // selection is not matched against the session list, so it may name a session that was
        // dropped.
        for (AssistantProvider assistant : AssistantProviders::allCases()) {
            if (auto selection = readSelection(byProvider.value(AssistantProviders::rawValue(assistant)))) {
                snapshot.selected.insert(assistant, std::move(*selection));
            }
        }
    }

    if (const QJsonValue decisions = root.value(QLatin1StringView("decisions")); decisions.isArray()) {
        // One decision is one decision everywhere: a later entry with the same identity is dropped, so that
        // the inbox, the cards, the count and the answer all name the first.
        QSet<QString> ids;
        readLeading(decisions.toArray(), maximumDecisions, readPendingDecision, [&](PendingDecision pending) {
            // The id is taken while `pending` is still whole, as the append below moves it away.
            QString id = pending.id();
            if (!ids.contains(id)) {
                ids.insert(std::move(id));
                snapshot.decisions.append(std::move(pending));
            }
        });
    }
    return snapshot;
}

} // namespace tolm::MacSnapshotDecoder
