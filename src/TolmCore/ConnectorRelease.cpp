/*
 * Describes a release channel and derives its addresses and key forms. production() takes its key,
 * origin and backend from build settings, while forPublicKey() works out the encoded key and
 * fingerprint from a raw key.
 */
#include "TolmCore/ConnectorRelease.h"

#include "TolmCore/Base64.h"
#include "TolmCore/ConnectorReleaseSettings.h"
#include "TolmCore/FileDigest.h"

namespace tolm {

const ConnectorRelease& ConnectorRelease::production() {
    // The values are matched to the fields by position and all are strings, so a swapped pair
    // would still compile.
    static const ConnectorRelease release{
        productionKeyId,
        QStringLiteral(TOLM_CONNECTOR_RELEASE_PUBLIC_KEY),
        QStringLiteral(TOLM_CONNECTOR_RELEASE_KEY_FINGERPRINT),
        QStringLiteral(TOLM_CONNECTOR_DOWNLOAD_ORIGIN),
        QStringLiteral(TOLM_CONNECTOR_PRODUCTION_BACKEND),
    };
    return release;
}

// The prefix must equal the one ConnectorManifestVerifier::pinnedKey() expects. The key's length
// is not checked here; pinnedKey() refuses a total other than 44 bytes.
QByteArray ConnectorRelease::subjectPublicKeyInfo(const QByteArray& rawPublicKey) {
    static const QByteArray prefix = QByteArray::fromHex("302a300506032b6570032100");
    return prefix + rawPublicKey;
}

ConnectorRelease ConnectorRelease::forPublicKey(const QByteArray& rawPublicKey, QString downloadOrigin,
                                                QString productionBackend, QString keyId) {
    const QByteArray spki = subjectPublicKeyInfo(rawPublicKey);
    return ConnectorRelease{std::move(keyId), Base64::encode(spki),
                            FileDigest::hexString(FileDigest::sha256Of(spki)), std::move(downloadOrigin),
                            std::move(productionBackend)};
}

QUrl ConnectorRelease::manifestURL() const {
    return QUrl(downloadOrigin + QStringLiteral("/connect/setup.json"), QUrl::StrictMode);
}

QString ConnectorRelease::releaseHost() const {
    // Strict parsing leaves a malformed origin without a host.
    return QUrl(downloadOrigin, QUrl::StrictMode).host();
}

} // namespace tolm
