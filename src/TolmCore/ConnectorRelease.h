#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tolm {

// The release channel of the connector: the signing key a release must verify under, and where releases
// and the service live. The production values are fixed when the application is built; tests and a
// development stand-in make their own.
struct ConnectorRelease {
    static inline const QString productionKeyId = QStringLiteral("tolm-connector-release-2026");
    // The name of the key a development stand-in signs with; production never accepts it.
    static inline const QString developmentKeyId = QStringLiteral("tolm-connector-release-development");

    // Every envelope must carry exactly this key name.
    QString keyId;
    // Ed25519 public key in SubjectPublicKeyInfo form (RFC 8410), standard Base64.
    QString publicKeySPKIBase64;
    // SHA-256 of the decoded key bytes, 64 lower-case hexadecimal characters.
    QString publicKeyFingerprint;
    // "https://" and the release host, no path and no trailing "/".
    QString downloadOrigin;
    // The service origin every release must name.
    QString productionBackend;

    static const ConnectorRelease& production();

    // A channel for a raw 32-byte Ed25519 public key, with its SubjectPublicKeyInfo form and fingerprint.
    static ConnectorRelease forPublicKey(const QByteArray& rawPublicKey, QString downloadOrigin,
                                         QString productionBackend, QString keyId = productionKeyId);
    static QByteArray subjectPublicKeyInfo(const QByteArray& rawPublicKey);

    // The release file: the download origin followed by "/connect/setup.json".
    QUrl manifestURL() const;
    // The only host downloads are trusted from.
    QString releaseHost() const;

    friend bool operator==(const ConnectorRelease&, const ConnectorRelease&) = default;
};

} // namespace tolm
