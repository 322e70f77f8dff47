#include "TolmMac/Auth/StoredSession.h"

#include "TolmCore/JSONValue.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace tolm {

qint64 StoredSession::expiresAtMilliseconds() const {
    // The service's number is taken as it comes, so one far outside any real date is held to a bound that
    // still counts as the far past or future: no conversion or sum here may overflow.
    if (std::isnan(expiresAt)) {
        return referenceDateMilliseconds - expiryBoundSeconds * 1000;
    }
    const double seconds = std::clamp(expiresAt, -double(expiryBoundSeconds), double(expiryBoundSeconds));
    return referenceDateMilliseconds + static_cast<qint64>(std::llround(seconds * 1000.0));
}

double StoredSession::referenceSeconds(qint64 millisecondsSince1970) {
    return static_cast<double>(millisecondsSince1970 - referenceDateMilliseconds) / 1000.0;
}

QByteArray StoredSession::encode() const {
    const QJsonObject object{{"accessToken", accessToken},
                             {"refreshToken", refreshToken},
                             {"expiresAt", expiresAt},
                             {"user", user.json()}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<StoredSession> StoredSession::decode(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue access = object.value("accessToken");
    const QJsonValue refresh = object.value("refreshToken");
    const auto expiry = JSONValue::doubleValue(object.value("expiresAt"));
    const QJsonValue user = object.value("user");
    if (!access.isString() || !refresh.isString() || !expiry || !user.isObject()) {
        return std::nullopt;
    }
    const auto decodedUser = AuthUser::fromJson(user.toObject());
    if (!decodedUser) {
        return std::nullopt;
    }
    return StoredSession{access.toString(), refresh.toString(), *expiry, *decodedUser};
}

} // namespace tolm
