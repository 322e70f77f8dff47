/*
 * Makes, loads and uses an Ed25519 signing key through libsodium. Both ways of getting a key,
 * generating one or taking a stored secret, start the library first and fill buffers of
 * libsodium's fixed sizes. Signing relies on this, as it hands over raw pointers without lengths
 * for the key.
 */
#include "devservice/ReleaseSigningKey.h"

#include "TolmCore/Base64.h"
#include "TolmCore/ConnectorRelease.h"

#include <QFile>

#include <sodium.h>
#include <stdexcept>

namespace tolm::devservice {

namespace {

// sodium_init() returns 1 when the library is already running, so repeated calls are fine and only
// a negative result is a failure.
void startSodium() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not start");
    }
}

} // namespace

ReleaseSigningKey::ReleaseSigningKey(QByteArray publicKey, QByteArray secretKey)
    : m_publicKey(std::move(publicKey))
    , m_secretKey(std::move(secretKey)) {}

ReleaseSigningKey ReleaseSigningKey::generate() {
    startSodium();
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
    return ReleaseSigningKey(publicKey, secretKey);
}

std::optional<ReleaseSigningKey> ReleaseSigningKey::fromSecretKey(const QByteArray& secretKey) {
    startSodium();
    // The next call reads a fixed number of bytes from a bare pointer, so a shorter array must be
    // turned away first.
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES) {
        return std::nullopt;
    }
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(publicKey.data()),
                                 reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return ReleaseSigningKey(publicKey, secretKey);
}

ReleaseSigningKey ReleaseSigningKey::loadOrCreate(const QString& path) {
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read " + path.toStdString());
        }
        // A 64-byte key takes 88 Base64 characters and a newline, well within 256 bytes; trimming
        // takes off the newline written below.
        const auto bytes = Base64::decodeStrict(QString::fromLatin1(file.read(256)).trimmed());
        const auto key = bytes ? fromSecretKey(*bytes) : std::nullopt;
        if (!key) {
            throw std::runtime_error(path.toStdString() + " holds no release key");
        }
        return *key;
    }
    ReleaseSigningKey key = generate();
    QFile output(path);
    // NewOnly makes the open fail if the file has appeared since the check above, so an existing
    // key is not overwritten. The flush brings out a write error here, while it can still be
    // thrown.
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        output.write(Base64::encode(key.m_secretKey).toLatin1() + '\n') < 0 || !output.flush()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return key;
}

QString ReleaseSigningKey::publicKeySPKIBase64() const {
    return Base64::encode(ConnectorRelease::subjectPublicKeyInfo(m_publicKey));
}

QByteArray ReleaseSigningKey::sign(const QByteArray& message) const {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char*>(m_secretKey.constData()));
    return signature;
}

} // namespace tolm::devservice
