/*
 * Translates calls and replies between structs and JSON objects. The envelope holds an id, and its
 * inner content travels as a string, so a hold request inside it is JSON text within JSON.
 * Decoding checks the envelope only; the inner text is left to whoever handles the call.
 */
#include "TolmAwakeShared/HelperMessage.h"

#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

// The wire name of each call. A new enumerator needs its own pair here.
template <> struct RawValueTable<HelperCall> {
    static constexpr std::array cases{
        std::pair{HelperCall::helperInfo, QLatin1String("helperInfo")},
        std::pair{HelperCall::hold, QLatin1String("hold")},
        std::pair{HelperCall::release, QLatin1String("release")},
        std::pair{HelperCall::status, QLatin1String("status")},
    };
};

QString HelperCalls::rawValue(HelperCall call) {
    // The qualifier matters: a plain rawValue would pick this same function and recurse without
    // end.
    return tolm::rawValue(call);
}

std::optional<HelperCall> HelperCalls::fromRawValue(const QString& raw) {
    return tolm::fromRawValue<HelperCall>(raw);
}

namespace {

// Missing and null both give an absent value, while an empty string stays a present one.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw AwakeCodingError(QStringLiteral("the value of \"%1\" is not a string").arg(key));
    }
    return value.toString();
}

} // namespace

QJsonObject HelperRequest::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("call"), HelperCalls::rawValue(call));
    // Tests presence, not content, so an empty argument is still written.
    if (argument) {
        object.insert(QStringLiteral("arg"), *argument);
    }
    return object;
}

HelperRequest HelperRequest::fromJson(const QJsonObject& object) {
    HelperRequest request;
    request.id = AwakeJSON::requireInteger(object, QStringLiteral("id"));
    const QString call = AwakeJSON::requireString(object, QStringLiteral("call"));
    const auto known = HelperCalls::fromRawValue(call);
    if (!known) {
        throw AwakeCodingError(QStringLiteral("the call is not one of the helper's operations"));
    }
    request.call = *known;
    // The argument is not matched against the call: a "hold" without "arg" decodes with an absent
    // argument.
    request.argument = optionalString(object, QStringLiteral("arg"));
    return request;
}

QJsonObject HelperReply::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    if (data) {
        object.insert(QStringLiteral("data"), *data);
    }
    // An empty message gets its key as well, which keeps it distinct from no message after a round
    // trip.
    if (message) {
        object.insert(QStringLiteral("message"), *message);
    }
    return object;
}

HelperReply HelperReply::fromJson(const QJsonObject& object) {
    HelperReply reply;
    reply.id = AwakeJSON::requireInteger(object, QStringLiteral("id"));
    reply.data = optionalString(object, QStringLiteral("data"));
    reply.message = optionalString(object, QStringLiteral("message"));
    return reply;
}

} // namespace tolm
