#pragma once

#include "TolmCore/ConnectorManifestError.h"
#include "TolmCore/ConnectorRelease.h"
#include "TolmCore/ConnectorSetupPayload.h"
#include "TolmCore/SemanticVersion.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace tolm::ConnectorManifestVerifier {

inline constexpr qint64 maximumEnvelopeBytes = 65536;

// Verifies a release file against the channel's key and gives its payload; throws
// ConnectorManifestError. A malformed envelope is reported before a broken built-in key, and the payload
// is read only after its signature holds.
ConnectorSetupPayload verify(const QByteArray& envelope, const ConnectorRelease& release);
// The same for an opened file or reply, reading at most one byte more than the limit.
ConnectorSetupPayload verify(QIODevice& envelope, const ConnectorRelease& release);

// The channel's raw 32-byte Ed25519 key, once its fingerprint, length and prefix hold; throws
// ConnectorManifestError::pinnedKeyMismatch otherwise.
QByteArray pinnedKey(const ConnectorRelease& release);

// Throws ConnectorManifestError::invalidPayload with the first reason that applies.
void check(const ConnectorSetupPayload& payload, const ConnectorRelease& release);

// An https address on the release host under "/connect/", with no port, user, query, fragment or "..".
bool isTrustedDownload(const QString& address, const ConnectorRelease& release);

// 64 characters, ASCII digits and "a" to "f".
bool isSHA256(QStringView text);

// The running system's major and minor version reach the release's minimum, on the same architecture.
bool supportsThisMac(const ConnectorSetupPayload& payload, const QString& architecture,
                     const SemanticVersion& osVersion);

} // namespace tolm::ConnectorManifestVerifier
