#pragma once

#include "TolmCore/ConnectorRelease.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tolm {

struct AppEnvironment;

// Where connector releases are downloaded from and which of their addresses are trusted. The production
// channel fetches only https addresses on the release host. A loopback channel, for tests and the local
// stand-in of the service, trusts exactly the same signed addresses but fetches their paths from an http
// origin on this machine; production code never makes one.
class ConnectorReleaseChannel {
public:
    static ConnectorReleaseChannel production();
    // The channel a copy of the application trusts. Production, and a development copy without a
    // development key, trust the production channel alone. A development copy with a key trusts releases
    // signed with that key under its own key name, naming the connector's service and files on the service's
    // host; from a service on this machine they are fetched over loopback.
    static ConnectorReleaseChannel forEnvironment(const AppEnvironment& environment);
    // Releases signed for `release`, fetched over https from its host.
    static ConnectorReleaseChannel forRelease(ConnectorRelease release);
    // Throws std::invalid_argument when `origin` is not an http origin on a loopback address.
    static ConnectorReleaseChannel loopback(ConnectorRelease release, const QUrl& origin);

    const ConnectorRelease& release() const { return m_release; }
    // The release file's address to fetch.
    QUrl manifestURL() const;
    // The address to fetch for a file a verified release names, or nothing when the release's channel
    // does not trust it.
    std::optional<QUrl> downloadAddress(const QString& address) const;

private:
    ConnectorReleaseChannel(ConnectorRelease release, std::optional<QUrl> loopbackOrigin);

    ConnectorRelease m_release;
    std::optional<QUrl> m_loopbackOrigin;
};

} // namespace tolm
