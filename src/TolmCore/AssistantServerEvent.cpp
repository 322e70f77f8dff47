/*
 * Turns one socket frame into one event. decode checks the length and converts to UTF-8,
 * decodeUtf8 checks the byte size and parses, and readFrame picks the event by the frame's "type",
 * handing full states to readState. A frame that lacks a required field, or has an unknown type,
 * comes back as a default-constructed event, which is Ignored. Optional fields get a fallback
 * instead, and `now` is passed all the way down for times that can't be used.
 */
#include "TolmCore/AssistantServerEvent.h"

#include "TolmCore/DecisionDecoder.h"
#include "TolmCore/JSONValue.h"
#include "TolmCore/Text.h"
#include "TolmCore/TolerantJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace tolm {

namespace {

using TolerantJSON::string;

// Beyond the range of ECMAScript times a reading is unusable.
constexpr double latestMilliseconds = 8.64e15;

// The range is checked before the cast, since converting a double that qint64 can't hold is
// undefined. Zero and negative values count as no time; fractions are cut, so 1500.9 becomes 1500
// ms.
QDateTime timeOf(const QJsonValue& value, const QDateTime& now) {
    const auto milliseconds = JSONValue::doubleValue(value);
    if (!milliseconds || *milliseconds <= 0 || *milliseconds > latestMilliseconds) {
        return now;
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*milliseconds), Qt::UTC);
}

// The fallback serves only when there is no message; either text is held to 500 characters.
QString cutMessage(const std::optional<QString>& message, const QString& fallback) {
    return Text::graphemePrefix(message.value_or(fallback), AssistantServerEvent::maximumErrorMessage);
}

// Only a JSON true counts: 1, "true" and a missing key all read as false.
bool readBool(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool();
}

// Never refuses: an empty object gives a terminal that is neither bound nor ready, which is not
// the same as a frame without a terminal.
AssistantTerminal readTerminal(const QJsonObject& object) {
    AssistantTerminal terminal;
    terminal.bound = readBool(object, QLatin1StringView("bound"));
    terminal.ready = readBool(object, QLatin1StringView("ready"));
    terminal.deviceId = string(object, QLatin1StringView("deviceId"));
    terminal.sessionId = string(object, QLatin1StringView("sessionId"));
    terminal.title = string(object, QLatin1StringView("title"));
    terminal.cwd = string(object, QLatin1StringView("cwd"));
    terminal.state = string(object, QLatin1StringView("state"));
    return terminal;
}

AssistantServerEvent readState(const QJsonObject& frame, const QDateTime& now) {
    auto sessionKey = string(frame, QLatin1StringView("sessionId"));
    const QJsonValue messages = frame.value(QLatin1StringView("messages"));
    // Without a key or a message array the whole frame is ignored, so a damaged state can't empty
    // the transcript.
    if (!sessionKey || !messages.isArray()) {
        return {};
    }
    AssistantServerEvent::StatePayload state;
    state.sessionKey = std::move(*sessionKey);
    const QJsonArray elements = messages.toArray();
    // Keeps the last elements: of 250 the first 50 are skipped, while for 150 the max turns -50
    // into 0. The cut comes before decoding, so an unreadable element among the last 200 is left
    // out and no older one takes its place.
    const qsizetype first =
        std::max<qsizetype>(0, elements.size() - AssistantServerEvent::maximumStateMessages);
    state.messages.reserve(elements.size() - first);
    for (qsizetype index = first; index < elements.size(); ++index) {
        if (auto line = AssistantServerEvent::message(elements.at(index), now)) {
            state.messages.append(std::move(*line));
        }
    }
    const auto provider = string(frame, QLatin1StringView("selectedProvider"));
    // A missing or unknown provider falls back to codex, so the rest of the state still gets
    // through.
    state.selectedProvider = (provider ? AssistantProviders::fromRawValue(*provider) : std::nullopt)
                                 .value_or(AssistantProvider::codex);
    if (const QJsonValue terminal = frame.value(QLatin1StringView("terminal")); terminal.isObject()) {
        state.terminal = readTerminal(terminal.toObject());
    }
    state.busy = readBool(frame, QLatin1StringView("busy"));
    state.activeRequestId = string(frame, QLatin1StringView("activeRequestId"));
    state.decisions = DecisionDecoder::decodeList(frame.value(QLatin1StringView("decisions")));
    return state;
}

AssistantServerEvent readFrame(const QJsonObject& frame, const QDateTime& now) {
    const auto type = string(frame, QLatin1StringView("type"));
    if (!type) {
        return {};
    }
    // Read once for all types but not required here, because an error may concern no request.
    auto requestId = string(frame, QLatin1StringView("requestId"));
    const QString& kind = *type;
    if (kind == u"state") {
        return readState(frame, now);
    }
    if (kind == u"accepted" || kind == u"delta" || kind == u"done") {
        auto text = string(frame, QLatin1StringView("text"));
        if (!requestId || !text) {
            return {};
        }
        // A delta carries no time; the line it creates is timed when the event is applied.
        if (kind == u"delta") {
            return AssistantServerEvent::Delta{std::move(*requestId), std::move(*text)};
        }
        const QDateTime at = timeOf(frame.value(QLatin1StringView("at")), now);
        if (kind == u"accepted") {
            return AssistantServerEvent::Accepted{std::move(*requestId), std::move(*text), at};
        }
        return AssistantServerEvent::Done{std::move(*requestId), std::move(*text), at};
    }
    if (kind == u"tool") {
        auto name = string(frame, QLatin1StringView("name"));
        if (!requestId || !name) {
            return {};
        }
        // Any status but "start", a missing one included, means the tool has ended.
        const bool started = string(frame, QLatin1StringView("status")) == u"start";
        return AssistantServerEvent::Tool{std::move(*requestId), std::move(*name), started};
    }
    const auto message = string(frame, QLatin1StringView("message"));
    if (kind == u"error") {
        QString code = string(frame, QLatin1StringView("code")).value_or(QStringLiteral("error"));
        // The code picks the fallback wording only; a message from the service still takes
        // precedence.
        const QString fallback = code == u"mac_update_required"
                                     ? QStringLiteral("Update Tolm on your Mac to continue.")
                                     : QStringLiteral("Something went wrong.");
        return AssistantServerEvent::Error{std::move(requestId), std::move(code),
                                           cutMessage(message, fallback)};
    }
    if (kind == u"decision_submitted" || kind == u"decision_error") {
        auto decisionId = string(frame, QLatin1StringView("decisionId"));
        if (!decisionId) {
            return {};
        }
        if (kind == u"decision_submitted") {
            return AssistantServerEvent::DecisionSubmitted{std::move(*decisionId)};
        }
        return AssistantServerEvent::DecisionError{
            std::move(*decisionId), cutMessage(message, QStringLiteral("Could not send this response."))};
    }
    if (kind == u"cancel_error") {
        return AssistantServerEvent::CancelError{
            cutMessage(message, QStringLiteral("Could not stop the task."))};
    }
    if (kind == u"provider_error") {
        const auto raw = string(frame, QLatin1StringView("provider"));
        const auto provider = raw ? AssistantProviders::fromRawValue(*raw) : std::nullopt;
        // Unlike in a state, an unknown provider here drops the frame, since the event has to name
        // the assistant that failed.
        if (!provider) {
            return {};
        }
        return AssistantServerEvent::ProviderError{
            *provider, cutMessage(message, QStringLiteral("Could not switch assistants."))};
    }
    return {};
}

} // namespace

AssistantServerEvent AssistantServerEvent::decode(const QString& frame, const QDateTime& now) {
    // Every UTF-16 unit takes at least one UTF-8 byte, so a longer frame is too large without converting it.
    if (frame.size() > maximumFrameBytes) {
        return {};
    }
    return decodeUtf8(frame.toUtf8(), now);
}

AssistantServerEvent AssistantServerEvent::decodeUtf8(const QByteArray& frame, const QDateTime& now) {
    // Repeats the limit on real bytes, which decode's check of UTF-16 units can miss: 1,000,000
    // letters of two bytes each pass there but make 2,000,000 bytes here.
    if (frame.size() > maximumFrameBytes) {
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(frame, &parseError);
    // Valid JSON that is not an object, such as an array, is ignored too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return {};
    }
    return readFrame(document.object(), now);
}

// Id, a known role and text are required, and lacking one drops this line alone, not the whole
// state. The request id is optional. Delivery stays unset, which marks the line as the service's
// own, so applyState does not carry it over later.
std::optional<AssistantMessage> AssistantServerEvent::message(const QJsonValue& element,
                                                              const QDateTime& now) {
    if (!element.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = element.toObject();
    auto id = string(object, QLatin1StringView("id"));
    if (!id) {
        return std::nullopt;
    }
    const auto roleText = string(object, QLatin1StringView("role"));
    const auto role = roleText ? AssistantMessage::roleFromRawValue(*roleText) : std::nullopt;
    if (!role) {
        return std::nullopt;
    }
    const auto text = string(object, QLatin1StringView("text"));
    if (!text) {
        return std::nullopt;
    }
    AssistantMessage line;
    line.id = std::move(*id);
    line.requestId = string(object, QLatin1StringView("requestId"));
    line.role = *role;
    // The same limit as the conversation's maximumText, so a served line starts within the bound
    // that later deltas are held to.
    line.text = Text::graphemePrefix(*text, maximumMessageText);
    line.at = timeOf(object.value(QLatin1StringView("at")), now);
    return line;
}

} // namespace tolm
