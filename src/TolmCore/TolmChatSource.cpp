#include "TolmCore/TolmChatSource.h"

#include "TolmCore/StrictJSON.h"

namespace tolm {

TolmChatSource TolmChatSource::decode(const QJsonValue& value) {
    const QJsonObject object = StrictJSON::object(value, "a source");
    return TolmChatSource{StrictJSON::requiredString(object, QStringLiteral("url")),
                          StrictJSON::optionalString(object, QStringLiteral("title"))};
}

std::optional<QUrl> TolmChatSource::safeURL() const {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    if (parsed.host().isEmpty() || !parsed.userName().isEmpty() || !parsed.password().isEmpty()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace tolm
