#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolm::devservice {

// The Ed25519 key the stand-in signs its connector releases with. Only a development copy of the
// application trusts its public half; the secret half stays in a file only its owner may read.
class ReleaseSigningKey {
public:
    static ReleaseSigningKey generate();
    // The 64-byte libsodium secret key, which holds the public half too; nothing for any other length.
    static std::optional<ReleaseSigningKey> fromSecretKey(const QByteArray& secretKey);
    // Reads the key from `path`, making a new one there (mode 0600) when there is none. Throws
    // std::runtime_error with the reason when the file cannot be read, made or holds no key.
    static ReleaseSigningKey loadOrCreate(const QString& path);

    const QByteArray& publicKey() const { return m_publicKey; }
    // The public half in SubjectPublicKeyInfo form, standard Base64: what a development build pins.
    QString publicKeySPKIBase64() const;
    QByteArray sign(const QByteArray& message) const;

private:
    ReleaseSigningKey(QByteArray publicKey, QByteArray secretKey);

    QByteArray m_publicKey;
    QByteArray m_secretKey;
};

} // namespace tolm::devservice
