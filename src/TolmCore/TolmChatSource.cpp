/*
 * Reads a cited source and turns its address into a link on request; decode() takes the url as
 * plain text, and the rules for links are applied in safeURL().
 */
#include "TolmCore/TolmChatSource.h"

#include "TolmCore/StrictJSONReader.h"

using namespace Qt::Literals::StringLiterals;

namespace tolm {

TolmChatSource TolmChatSource::decode(const QJsonValue& value) {
    StrictJSONReader reader = StrictJSONReader::ofValue(value);
    TolmChatSource source{reader.requiredText("url"_L1), reader.optionalText("title"_L1)};
    reader.throwIfFailed("source");
    return source;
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
    // A user name before the host can make a link seem to lead elsewhere, so it is refused even
    // with an accepted scheme.
    if (parsed.host().isEmpty() || !parsed.userName().isEmpty() || !parsed.password().isEmpty()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace tolm
