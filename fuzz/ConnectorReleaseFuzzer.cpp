/*
 * Runs each input through the manifest verifier against a fixed channel, checks the resulting
 * payload, and then passes the same bytes as text to the download test. Manifest errors are an
 * accepted outcome and do not stop the download test, but an envelope over the size cap must not
 * verify.
 */
#include "FuzzInput.h"
#include "TolmCore/ConnectorManifestError.h"
#include "TolmCore/ConnectorManifestVerifier.h"
#include "TolmCore/ConnectorRelease.h"
#include "TolmCore/ConnectorSetupPayload.h"

#include <sodium.h>

using namespace tolm;

namespace {

// A channel whose key is fixed, so that seeds signed with it reach the payload checks.
const ConnectorRelease& release() {
    // Built on first use and kept for the life of the process, so later inputs skip the key
    // derivation.
    static const ConnectorRelease channel = [] {
        // libsodium has to be initialised before use; a result of 1 means it already was, so only
        // a negative one is a failure.
        if (sodium_init() < 0) {
            std::abort();
        }
        unsigned char seed[crypto_sign_SEEDBYTES] = {7};
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
        crypto_sign_seed_keypair(publicKey, secretKey, seed);
        return ConnectorRelease::forPublicKey(
            QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey),
            QStringLiteral("https://releases.example.com"), QStringLiteral("https://api.example.com"));
    }();
    return channel;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray envelope = fuzzing::bytes(data, size);
    try {
        const ConnectorSetupPayload payload = ConnectorManifestVerifier::verify(envelope, release());
        fuzzing::require(envelope.size() <= ConnectorManifestVerifier::maximumEnvelopeBytes, "envelope cap");
        ConnectorManifestVerifier::check(payload, release());
    } catch (const ConnectorManifestError&) {
    }
    (void)ConnectorManifestVerifier::isTrustedDownload(QString::fromUtf8(envelope), release());
    return 0;
}
