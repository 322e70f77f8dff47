/*
 * Generates an Ed25519 key pair with libsodium on construction and signs byte arrays with it, so
 * that a test can check signatures against `publicKey` without keeping a key on disk. Code that
 * has to agree on one key takes it from `testKeys()`.
 */
#pragma once

#include <QByteArray>

#include <sodium.h>
#include <stdexcept>

namespace tolm::testing {

// A fresh Ed25519 key pair for signing test manifests.
struct SigningKeyPair {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    SigningKeyPair() {
        // A repeated call returns 1, not an error, so only a negative result counts as failure and
        // further pairs can be made.
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium could not start");
        }
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray sign(const QByteArray& message) const {
        // Holds the signature alone; the message is not prepended and has to travel separately.
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
};

// One key pair shared by a whole test program.
inline const SigningKeyPair& testKeys() {
    static const SigningKeyPair keys;
    return keys;
}

} // namespace tolm::testing
