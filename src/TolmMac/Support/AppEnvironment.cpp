/*
 * Turns the settings map into the endpoints, keys and addresses the application uses. `fromBundle`
 * fetches the map, `BuildSettings::read` demands five valid origins from it, and `current` picks
 * the production or the development set, with the overrides in the map acting on development
 * alone. Text becomes an origin only through `origin`, which decides its form; its callers then
 * add their own limits on plain http and on the host. The socket, feed and download addresses are
 * derived on request from the stored fields.
 */
#include "TolmMac/Support/AppEnvironment.h"

#include "TolmCore/Text.h"
#include "TolmMac/Support/Bundle.h"

#include <QtGlobal>

namespace tolm {

namespace {

// The redirect below begins with this scheme, so the two must change together.
const QString callbackScheme = QStringLiteral("tolm");
const QString callbackRedirect = QStringLiteral("tolm://auth-callback");

// A value of another type, such as a JSON number, counts as missing and is not converted to text.
std::optional<QString> text(const QVariantMap& information, const QString& key) {
    const auto found = information.constFind(key);
    if (found == information.constEnd() || found->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return found->toString();
}

// Build origins are https, or http on this machine for a development copy pointed at the local stand-in.
std::optional<QUrl> buildOrigin(const QVariantMap& information, const QString& key) {
    const auto value = text(information, key);
    if (!value) {
        return std::nullopt;
    }
    const auto url = AppEnvironment::origin(*value);
    // `origin` lets plain http through for any host, so it is narrowed here: http on "localhost"
    // passes, http on another host makes the whole setting count as missing.
    if (!url || (url->scheme() != QLatin1String("https") && !AppEnvironment::isLoopback(*url))) {
        return std::nullopt;
    }
    return url;
}

} // namespace

std::optional<BuildSettings> BuildSettings::read(const QVariantMap& information) {
    const auto productionAPI = buildOrigin(information, QStringLiteral("TolmProductionAPIOrigin"));
    const auto productionSupabase = buildOrigin(information, QStringLiteral("TolmProductionSupabaseOrigin"));
    const auto developmentAPI = buildOrigin(information, QStringLiteral("TolmDevelopmentAPIOrigin"));
    const auto developmentSupabase =
        buildOrigin(information, QStringLiteral("TolmDevelopmentSupabaseOrigin"));
    const auto website = buildOrigin(information, QStringLiteral("TolmWebsiteOrigin"));
    // All five are required whichever environment is chosen later, so a production copy also fails
    // when a development origin is missing.
    if (!productionAPI || !productionSupabase || !developmentAPI || !developmentSupabase || !website) {
        return std::nullopt;
    }
    // The key is the one optional entry: when missing it becomes an empty string and the read
    // still succeeds.
    return BuildSettings{
        *productionAPI,  *productionSupabase,
        *developmentAPI, *developmentSupabase,
        *website,        text(information, QStringLiteral("TolmDevelopmentSupabaseKey")).value_or(QString())};
}

AppEnvironment AppEnvironment::current(const QVariantMap& information, const BuildSettings& build) {
    AppEnvironment environment;
    environment.websiteURL = build.website;
    environment.oauthCallbackScheme = callbackScheme;
    environment.oauthRedirect = callbackRedirect;

    // Only this exact text selects production. A missing entry, or "Production" with a capital,
    // gives development.
    if (text(information, QStringLiteral("TolmEnvironment")) == QStringLiteral("production")) {
        environment.kind = Kind::production;
        environment.apiBaseURL = build.productionAPI;
        environment.supabaseURL = build.productionSupabase;
        environment.supabaseKey = Text::trimmedSpacesAndTabs(
            text(information, QStringLiteral("TolmSupabaseKey")).value_or(QString()));
        // Returning here keeps the overrides below from being looked at in production.
        return environment;
    }

    environment.kind = Kind::development;
    environment.apiBaseURL = build.developmentAPI;
    if (const auto value = text(information, QStringLiteral("TolmAPIURL"))) {
        // An override that is refused is passed over silently, and the build's development origin
        // set above stays in force.
        if (const auto override = developmentAPIOverride(*value)) {
            environment.apiBaseURL = *override;
        }
    }
    if (const auto value = text(information, QStringLiteral("TolmConnectorBackend"))) {
        // A refused address leaves this empty, which `connectorBackend` takes as no override and
        // answers with the API origin.
        environment.connectorBackendOverride = connectorOrigin(*value, build);
    }
    if (const auto value = text(information, QStringLiteral("TolmDevelopmentConnectorReleaseKey"))) {
        // A key made only of spaces and tabs counts as not set.
        if (const QString key = Text::trimmedSpacesAndTabs(*value); !key.isEmpty()) {
            environment.developmentConnectorReleaseKey = key;
        }
    }
    environment.supabaseURL = build.developmentSupabase;
    environment.supabaseKey = build.developmentSupabaseKey;
    return environment;
}

AppEnvironment AppEnvironment::fromBundle() {
    const QVariantMap information = Bundle::information();
    const auto build = BuildSettings::read(information);
    if (!build) {
        // `qFatal` ends the program, so `build` holds a value from here on.
        qFatal("the settings file %s does not name valid service origins",
               qUtf8Printable(Bundle::settingsFilePath()));
    }
    return current(information, *build);
}

QString AppEnvironment::kindRawValue(Kind kind) {
    return kind == Kind::production ? QStringLiteral("production") : QStringLiteral("development");
}

std::optional<QUrl> AppEnvironment::origin(const QString& input) {
    const QString trimmed = Text::trimmedSpacesAndTabs(input);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // QUrl folds the scheme's case, so the exact scheme is checked on the text itself.
    if (!trimmed.startsWith(QLatin1String("https:")) && !trimmed.startsWith(QLatin1String("http:"))) {
        return std::nullopt;
    }
    // Strict mode refuses malformed text, where the tolerant default would try to repair it.
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    // The "@" betrays a user name or password before the host. A bare "?" or "#" at the end is
    // refused too, because these tests ask whether the part is present, not whether it has
    // content.
    if (url.authority(QUrl::FullyEncoded).contains(u'@') || url.hasQuery() || url.hasFragment()) {
        return std::nullopt;
    }
    if (!url.path().isEmpty() && url.path() != QLatin1String("/")) {
        return std::nullopt;
    }
    // Dropping a lone "/" gives an origin one form with or without it, which the text comparison
    // in `connectorOrigin` relies on.
    url.setPath(QString());
    return url;
}

bool AppEnvironment::isLoopbackHost(const QString& host) {
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
           host == QLatin1String("::1");
}

bool AppEnvironment::isLoopback(const QUrl& url) {
    // This is the permission for plain http, so https on a loopback host gives false.
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

std::optional<QUrl> AppEnvironment::developmentAPIOverride(const QString& input) {
    const auto url = origin(input);
    if (!url) {
        return std::nullopt;
    }
    // Any https host is accepted here, unlike in `connectorOrigin`, which knows only the build's
    // own API origins and loopback.
    if (url->scheme() == QLatin1String("https") || isLoopback(*url)) {
        return url;
    }
    return std::nullopt;
}

std::optional<QString> AppEnvironment::connectorOrigin(const QString& input, const BuildSettings& build) {
    const auto url = origin(input);
    if (!url) {
        return std::nullopt;
    }
    const QString absolute = url->toString(QUrl::FullyEncoded);
    // The comparison is on the text, so an origin with ":443" written out does not match the same
    // one without it.
    if (absolute == build.productionAPI.toString(QUrl::FullyEncoded) ||
        absolute == build.developmentAPI.toString(QUrl::FullyEncoded) || isLoopback(*url)) {
        return absolute;
    }
    return std::nullopt;
}

QUrl AppEnvironment::socketURL() const {
    QUrl url = apiBaseURL;
    // The socket is encrypted exactly when the API is: http becomes ws, anything else wss. Host
    // and port carry over.
    url.setScheme(apiBaseURL.scheme() == QLatin1String("http") ? QStringLiteral("ws")
                                                               : QStringLiteral("wss"));
    url.setPath(QStringLiteral("/v1/codex-demo/socket"));
    url.setQuery(QString());
    return url;
}

QString AppEnvironment::connectorBackend() const {
    if (connectorBackendOverride) {
        return *connectorBackendOverride;
    }
    QString origin = apiBaseURL.toString();
    // An origin made by `origin` has no path, so this matters only for an `apiBaseURL` that was
    // set in another way.
    if (origin.endsWith(u'/')) {
        origin.chop(1);
    }
    return origin;
}

QUrl AppEnvironment::updateFeedURL() const {
    QUrl url = downloadPageURL();
    // Built on the download page, so the two kinds have separate feeds: "/macapp/latest.json" and
    // "/macappdev/latest.json".
    url.setPath(url.path() + QStringLiteral("/latest.json"));
    return url;
}

QUrl AppEnvironment::downloadPageURL() const {
    QUrl url = websiteURL;
    url.setPath(kind == Kind::production ? QStringLiteral("/macapp") : QStringLiteral("/macappdev"));
    return url;
}

} // namespace tolm
