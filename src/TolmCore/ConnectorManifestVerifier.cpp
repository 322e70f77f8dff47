/*
 * Decides whether a release file may be used: verify() turns envelope bytes into a payload or
 * throws at the first test that fails. The tests run from size and text encoding through JSON
 * shape, key name and Base64 to the built-in key, the signature and the payload's fields. check()
 * then compares those fields with the channel, with isTrustedDownload() and isSHA256() judging
 * addresses and digests. supportsThisMac() is not part of verify(), so a verified payload may
 * still be unfit for the running system.
 */
#include "TolmCore/ConnectorManifestVerifier.h"

#include "TolmCore/Base64.h"
#include "TolmCore/FileDigest.h"
#include "TolmCore/JSONValue.h"
#include "TolmCore/Text.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <limits>
#include <sodium.h>

namespace tolm::ConnectorManifestVerifier {

namespace {

const QString setupPurpose = QStringLiteral("tolm-connector-setup");
const QString releasePlatform = QStringLiteral("darwin");
const QString releaseArchitecture = QStringLiteral("arm64");
const QString downloadFolder = QStringLiteral("/connect/");
constexpr qint64 defaultMinimumMajor = 14;

// sodium_init() gives 0 the first time, 1 if the library was already set up and -1 on failure,
// hence the test for 0 or more. The outcome is kept in the static, so a failure is reported again
// on each call.
void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw ConnectorManifestError::pinnedKeyMismatch();
    }
}

const unsigned char* bytesOf(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

} // namespace

QByteArray pinnedKey(const ConnectorRelease& release) {
    ensureSodium();
    static const QByteArray prefix = QByteArray::fromHex("302a300506032b6570032100");
    const auto spki = Base64::decodeStrict(release.publicKeySPKIBase64);
    if (!spki) {
        throw ConnectorManifestError::pinnedKeyMismatch();
    }
    // The fingerprint covers the decoded bytes, not the Base64 text, and matches what
    // ConnectorRelease::forPublicKey() computes.
    if (FileDigest::hexString(FileDigest::sha256Of(*spki)) != release.publicKeyFingerprint) {
        throw ConnectorManifestError::pinnedKeyMismatch();
    }
    // The prefix is 12 bytes and the key 32, so only 44 bytes pass. This guarantees that the slice
    // below is exactly 32 bytes, the length libsodium reads through the bare pointer.
    if (spki->size() != prefix.size() + crypto_sign_PUBLICKEYBYTES || !spki->startsWith(prefix)) {
        throw ConnectorManifestError::pinnedKeyMismatch();
    }
    const QByteArray key = spki->sliced(prefix.size());
    // A small-order or non-canonical point can never verify a release honestly.
    if (crypto_core_ed25519_is_valid_point(bytesOf(key)) != 1) {
        throw ConnectorManifestError::pinnedKeyMismatch();
    }
    return key;
}

ConnectorSetupPayload verify(const QByteArray& envelope, const ConnectorRelease& release) {
    // Size is tested first, so an oversized envelope is neither scanned nor parsed.
    if (envelope.size() > maximumEnvelopeBytes || !Text::isValidUtf8(envelope)) {
        throw ConnectorManifestError::invalidEnvelope();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(envelope, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        throw ConnectorManifestError::invalidEnvelope();
    }
    const QJsonObject object = document.object();
    static const QSet<QString> members{QStringLiteral("schemaVersion"), QStringLiteral("keyId"),
                                       QStringLiteral("payload"), QStringLiteral("signature")};
    const QStringList keys = object.keys();
    // Comparing whole sets refuses an extra member as well as a missing one, whatever their order.
    if (QSet<QString>(keys.begin(), keys.end()) != members) {
        throw ConnectorManifestError::invalidEnvelope();
    }
    if (JSONValue::integer(object.value(QLatin1String("schemaVersion"))) != 1) {
        throw ConnectorManifestError::invalidEnvelope();
    }
    const QJsonValue keyId = object.value(QLatin1String("keyId"));
    // toString() gives an empty string for a value of another type, so the type is tested
    // separately.
    if (!keyId.isString() || keyId.toString() != release.keyId) {
        throw ConnectorManifestError::invalidEnvelope();
    }
    const QJsonValue payloadText = object.value(QLatin1String("payload"));
    // The signature covers these decoded bytes exactly as they arrived. They must reach the
    // signature test unchanged, never parsed and written out again.
    const auto payloadBytes =
        payloadText.isString() ? Base64::decodeStrict(payloadText.toString()) : std::nullopt;
    if (!payloadBytes) {
        throw ConnectorManifestError::invalidEnvelope();
    }
    const QJsonValue signatureText = object.value(QLatin1String("signature"));
    const auto signature =
        signatureText.isString() ? Base64::decodeStrict(signatureText.toString()) : std::nullopt;
    if (!signature) {
        throw ConnectorManifestError::invalidEnvelope();
    }

    // This call also initialises libsodium, so it has to come before the signature test.
    const QByteArray key = pinnedKey(release);
    // libsodium takes no length for the signature and reads 64 bytes, so a shorter one must be
    // stopped by the size test before the call.
    if (signature->size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(bytesOf(*signature), bytesOf(*payloadBytes),
                                    static_cast<unsigned long long>(payloadBytes->size()),
                                    bytesOf(key)) != 0) {
        throw ConnectorManifestError::invalidSignature();
    }

    auto payload = ConnectorSetupPayload::fromJsonBytes(*payloadBytes);
    if (!payload) {
        throw ConnectorManifestError::invalidPayload(QStringLiteral("its fields could not be read"));
    }
    // A valid signature shows who signed the payload, not that it suits this channel, so the
    // fields are still checked.
    check(*payload, release);
    return std::move(*payload);
}

ConnectorSetupPayload verify(QIODevice& envelope, const ConnectorRelease& release) {
    // The extra byte tells a full envelope from a cut one: 65536 bytes pass, while a longer source
    // yields 65537 and is refused. Without it, a long source would be cut at the limit and pass
    // the size test.
    const QByteArray bytes = envelope.read(maximumEnvelopeBytes + 1);
    if (bytes.size() > maximumEnvelopeBytes) {
        throw ConnectorManifestError::invalidEnvelope();
    }
    return verify(bytes, release);
}

void check(const ConnectorSetupPayload& payload, const ConnectorRelease& release) {
    if (payload.purpose != setupPurpose || payload.schemaVersion != 1) {
        throw ConnectorManifestError::invalidPayload(QStringLiteral("it is not a connector setup release"));
    }
    if (payload.backend != release.productionBackend) {
        throw ConnectorManifestError::invalidPayload(QStringLiteral("it names an unexpected service"));
    }
    if (payload.platform != releasePlatform || payload.architecture != releaseArchitecture) {
        throw ConnectorManifestError::invalidPayload(
            QStringLiteral("it is not built for Apple silicon Macs"));
    }
    if (!SemanticVersion::parse(payload.version)) {
        throw ConnectorManifestError::invalidPayload(QStringLiteral("its version is invalid"));
    }
    // Both addresses must pass, since the bootstrap and the archive are separate downloads.
    if (!isTrustedDownload(payload.bootstrap.url, release) ||
        !isTrustedDownload(payload.archive.url, release)) {
        throw ConnectorManifestError::invalidPayload(QStringLiteral("it points outside ") +
                                                     release.releaseHost());
    }
    if (!isSHA256(payload.bootstrap.sha256) || !isSHA256(payload.archive.sha256) ||
        payload.archive.bytes < 1) {
        throw ConnectorManifestError::invalidPayload(QStringLiteral("its checksums are invalid"));
    }
}

bool isTrustedDownload(const QString& address, const ConnectorRelease& release) {
    const QString host = release.releaseHost();
    // A channel whose origin gives no host trusts no address at all.
    if (host.isEmpty() || !QUrl(address, QUrl::StrictMode).isValid()) {
        return false;
    }
    // Read from the text itself, so that nothing the URL parser normalises (case, a default port, an
    // empty user) can pass for the release host.
    const QString schemePrefix = QStringLiteral("https://");
    if (!address.startsWith(schemePrefix)) {
        return false;
    }
    if (address.contains(u'?') || address.contains(u'#')) {
        return false;
    }
    // The search starts after the 8 characters of the scheme prefix, so it finds the slash that
    // ends the host. With a host of 9 characters that slash is at index 17, and the slice compared
    // below is 9 long.
    const qsizetype authorityEnd = address.indexOf(u'/', schemePrefix.size());
    if (authorityEnd < 0) {
        return false;
    }
    // The comparison is exact, so a port, a user name or an upper-case letter makes the text
    // differ from the host.
    if (QStringView(address).sliced(schemePrefix.size(), authorityEnd - schemePrefix.size()) != host) {
        return false;
    }
    // The path is decoded before it is tested, so "%2e%2e" is seen as ".." and refused like the
    // plain form.
    const QByteArray path = QByteArray::fromPercentEncoding(address.sliced(authorityEnd).toUtf8());
    if (!Text::isValidUtf8(path)) {
        return false;
    }
    const QString decoded = QString::fromUtf8(path);
    return decoded.startsWith(downloadFolder) && !decoded.contains(QLatin1String(".."));
}

bool isSHA256(QStringView text) {
    return text.size() == 64 && Text::isLowercaseHex(text);
}

// Only major and minor count. With a minimum of "13.5", 13.4 fails, 13.5 passes, and 14.0 passes
// on its major number alone.
bool supportsThisMac(const ConnectorSetupPayload& payload, const QString& architecture,
                     const SemanticVersion& osVersion) {
    if (payload.architecture != architecture) {
        return false;
    }
    QList<qint64> numbers;
    for (QStringView piece : QStringView(payload.minimumMacOS).split(u'.', Qt::SkipEmptyParts)) {
        if (const auto number = Text::wholeDecimal(piece)) {
            numbers.append(*number);
        }
    }
    // A minimum without any number falls back to 14.0, and "15" alone means 15.0.
    const qint64 requiredMajor = numbers.isEmpty() ? defaultMinimumMajor : numbers[0];
    const qint64 requiredMinor = numbers.size() < 2 ? 0 : numbers[1];
    return osVersion.major > requiredMajor ||
           (osVersion.major == requiredMajor && osVersion.minor >= requiredMinor);
}

} // namespace tolm::ConnectorManifestVerifier
