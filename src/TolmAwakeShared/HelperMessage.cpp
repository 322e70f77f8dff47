#include "TolmAwakeShared/HelperMessage.h"

#include "TolmAwakeShared/AwakeJSON.h"

namespace tolm {

QString HelperCalls::rawValue(HelperCall call) {
    switch (call) {
    case HelperCall::helperInfo:
        return QStringLiteral("helperInfo");
    case HelperCall::hold:
        return QStringLiteral("hold");
    case HelperCall::release:
        return QStringLiteral("release");
    case HelperCall::status:
        return QStringLiteral("status");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<HelperCall> HelperCalls::fromRawValue(const QString& raw) {
    for (HelperCall call :
         {HelperCall::helperInfo, HelperCall::hold, HelperCall::release, HelperCall::status}) {
        if (rawValue(call) == raw) {
            return call;
        }
    }
    return std::nullopt;
}

namespace {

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
    request.argument = optionalString(object, QStringLiteral("arg"));
    return request;
}

QJsonObject HelperReply::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    if (data) {
        object.insert(QStringLiteral("data"), *data);
    }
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
