/*
 * Makes the two halves of a browser sign-in with libsodium: generate encodes random bytes as the
 * verifier and passes it to pair, which derives the challenge from it, so equal verifiers give
 * equal challenges.
 */
#include "TolmCore/PKCE.h"

#include "TolmCore/Base64URL.h"
#include "TolmCore/Error.h"

#include <QByteArray>

#include <sodium.h>

namespace tolm::PKCE {

PKCEPair generate() {
    // A repeated call returns 1, not an error; only a negative result is a failure.
    if (sodium_init() < 0) {
        throw Error(QStringLiteral("Could not start a secure sign-in on this Mac."));
    }
    QByteArray random(32, Qt::Uninitialized);
    randombytes_buf(random.data(), static_cast<size_t>(random.size()));
    const QString verifier = Base64URL::encode(random);
    sodium_memzero(random.data(), static_cast<size_t>(random.size()));
    return pair(verifier);
}

PKCEPair pair(const QString& verifier) {
    const QByteArray bytes = verifier.toUtf8();
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    // S256 hashes the verifier's characters, not the random bytes they encode.
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    return PKCEPair{verifier, Base64URL::encode(digest)};
}

} // namespace tolm::PKCE
