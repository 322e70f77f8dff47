/*
 * Reads the update feed's answer into a release, refusing the whole body when a field has the
 * wrong type.
 */
#include "TolmMac/App/AppRelease.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tolm {

std::optional<AppRelease> AppRelease::decode(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    // An absent key reads as undefined, which is allowed for notes alone. Notes of 5 refuse the
    // release, while null or absent notes leave the field empty; an empty string still counts as
    // present.
    if (!version.isString() || !url.isString() ||
        !(notes.isUndefined() || notes.isNull() || notes.isString())) {
        return std::nullopt;
    }
    AppRelease release{version.toString(), url.toString(), std::nullopt};
    if (notes.isString()) {
        release.notes = notes.toString();
    }
    return release;
}

} // namespace tolm
