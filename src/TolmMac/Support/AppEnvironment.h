#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace tolm {

// The origins and key a build is made with; they come from the settings file, never from the code.
struct BuildSettings {
    QUrl productionAPI;
    QUrl productionSupabase;
    QUrl developmentAPI;
    QUrl developmentSupabase;
    QUrl website;
    QString developmentSupabaseKey;

    // Nothing when an origin is missing or is not an origin: such a build cannot run.
    static std::optional<BuildSettings> read(const QVariantMap& information);
};

// Which endpoints and sign-in settings this copy of the application talks to. Built once at start.
struct AppEnvironment {
    enum class Kind { production, development };

    Kind kind = Kind::development;
    QUrl apiBaseURL;
    QUrl supabaseURL;
    QString supabaseKey;
    QUrl websiteURL;
    QString oauthCallbackScheme;
    QString oauthRedirect;
    std::optional<QString> connectorBackendOverride;
    // A development copy's connector release key (Ed25519 SubjectPublicKeyInfo, standard Base64), with
    // which the local stand-in signs its releases. Production never reads one.
    std::optional<QString> developmentConnectorReleaseKey;

    static AppEnvironment current(const QVariantMap& information, const BuildSettings& build);
    // The environment of the running application, from its settings file; stops the program when the
    // file does not name valid origins, since nothing could be reached.
    static AppEnvironment fromBundle();

    static QString kindRawValue(Kind kind);

    QUrl socketURL() const;
    // The service origin handed to the connector: the development override, else the API origin without
    // a trailing "/".
    QString connectorBackend() const;
    QUrl updateFeedURL() const;
    // The web site's "macapp" folder, "macappdev" in development: where the application is downloaded.
    QUrl downloadPageURL() const;

    // Text to an origin (scheme http or https, a host, no user, query, fragment or path).
    static std::optional<QUrl> origin(const QString& text);
    // "127.0.0.1", "localhost" or "::1": the hosts a development build may talk to without TLS.
    static bool isLoopbackHost(const QString& host);
    // http on a loopback host.
    static bool isLoopback(const QUrl& url);
    static std::optional<QUrl> developmentAPIOverride(const QString& text);
    static std::optional<QString> connectorOrigin(const QString& text, const BuildSettings& build);
};

} // namespace tolm
