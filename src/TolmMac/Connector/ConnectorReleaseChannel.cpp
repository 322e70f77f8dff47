/*
 * Pairs the release identity that signatures and addresses are checked against with the place the
 * bytes are really fetched from. The factories choose both once, from the application's
 * environment or from a given release, and the object does not change them afterwards.
 * manifestURL() and downloadAddress() start from the release's own addresses and, when a loopback
 * origin is set, redirect them there as the last step.
 */
#include "TolmMac/Connector/ConnectorReleaseChannel.h"

#include "TolmCore/Base64.h"
#include "TolmCore/ConnectorManifestVerifier.h"
#include "TolmCore/FileDigest.h"
#include "TolmMac/Support/AppEnvironment.h"

#include <stdexcept>

namespace tolm {

ConnectorReleaseChannel::ConnectorReleaseChannel(ConnectorRelease release, std::optional<QUrl> loopbackOrigin)
    : m_release(std::move(release))
    , m_loopbackOrigin(std::move(loopbackOrigin)) {}

ConnectorReleaseChannel ConnectorReleaseChannel::production() {
    return forRelease(ConnectorRelease::production());
}

ConnectorReleaseChannel ConnectorReleaseChannel::forEnvironment(const AppEnvironment& environment) {
    if (environment.kind != AppEnvironment::Kind::development ||
        !environment.developmentConnectorReleaseKey) {
        return production();
    }
    const QString& key = *environment.developmentConnectorReleaseKey;
    // A key that does not decode gets no fingerprint, so every release fails the key's own check.
    const std::optional<QByteArray> bytes = Base64::decodeStrict(key);
    QUrl releaseOrigin;
    releaseOrigin.setScheme(QStringLiteral("https"));
    releaseOrigin.setHost(environment.apiBaseURL.host());
    ConnectorRelease release{ConnectorRelease::developmentKeyId, key,
                             bytes ? FileDigest::hexString(FileDigest::sha256Of(*bytes)) : QString(),
                             releaseOrigin.toString(), environment.connectorBackend()};
    if (AppEnvironment::isLoopback(environment.apiBaseURL)) {
        return loopback(std::move(release), environment.apiBaseURL);
    }
    return forRelease(std::move(release));
}

ConnectorReleaseChannel ConnectorReleaseChannel::forRelease(ConnectorRelease release) {
    return ConnectorReleaseChannel(std::move(release), std::nullopt);
}

ConnectorReleaseChannel ConnectorReleaseChannel::loopback(ConnectorRelease release, const QUrl& origin) {
    const auto parsed = AppEnvironment::origin(origin.toString());
    if (!parsed || !AppEnvironment::isLoopback(*parsed)) {
        throw std::invalid_argument("a loopback release channel needs an http origin on a loopback address");
    }
    return ConnectorReleaseChannel(std::move(release), *parsed);
}

QUrl ConnectorReleaseChannel::manifestURL() const {
    const QUrl address = m_release.manifestURL();
    if (!m_loopbackOrigin) {
        return address;
    }
    QUrl local = *m_loopbackOrigin;
    local.setPath(address.path());
    return local;
}

std::optional<QUrl> ConnectorReleaseChannel::downloadAddress(const QString& address) const {
    // The address is judged as it was signed, before any rewriting to loopback, so both kinds of
    // channel accept the same addresses.
    if (!ConnectorManifestVerifier::isTrustedDownload(address, m_release)) {
        return std::nullopt;
    }
    // Strict parsing refuses a malformed address instead of repairing it into one that differs
    // from the text just checked.
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    if (m_loopbackOrigin) {
        url.setScheme(m_loopbackOrigin->scheme());
        url.setHost(m_loopbackOrigin->host());
        url.setPort(m_loopbackOrigin->port());
    }
    return url;
}

} // namespace tolm
