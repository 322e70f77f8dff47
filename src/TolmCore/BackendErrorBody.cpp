/*
 * Reads the code and message out of a failed reply's JSON body. Each field is read on its own
 * through TolerantJSON, after the outer object and its "error" object have been checked.
 */
#include "TolmCore/BackendErrorBody.h"

#include "TolmCore/TolerantJSON.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tolm {

std::optional<BackendErrorBody> BackendErrorBody::decode(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    // A missing key gives an undefined value, which fails the object test below like any other
    // type.
    const QJsonValue error = document.object().value(QLatin1StringView("error"));
    if (!error.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = error.toObject();
    return BackendErrorBody{TolerantJSON::string(object, QLatin1StringView("code")),
                            TolerantJSON::string(object, QLatin1StringView("message"))};
}

} // namespace tolm
