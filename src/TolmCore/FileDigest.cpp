/*
 * Hashes with libsodium, either piece by piece over a file or in one call over bytes in memory.
 * The file path ends in text through hexString(), while sha256Of() hands back the raw digest.
 */
#include "TolmCore/FileDigest.h"

#include "TolmCore/Error.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

namespace tolm::FileDigest {

// Must be called while `file` still holds the error of the failed call. Only the last path
// component goes into the sentence.
static Error readError(const QFile& file) {
    return Error(QStringLiteral("The file “%1” could not be read: %2.")
                     .arg(QFileInfo(file.fileName()).fileName(), file.errorString()));
}

QString sha256(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw readError(file);
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    QByteArray piece(readPieceBytes, Qt::Uninitialized);
    for (;;) {
        // A read may fill only part of the buffer, so just `count` bytes are hashed and leftovers
        // of the previous round stay out. A file of 1,500,000 bytes can come as 1,048,576, then
        // 451,424, then 0, which ends the loop.
        const qint64 count = file.read(piece.data(), piece.size());
        if (count < 0) {
            throw readError(file);
        }
        if (count == 0) {
            break;
        }
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(piece.constData()),
                                  static_cast<unsigned long long>(count));
    }
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
    return hexString(digest);
}

QByteArray sha256Of(QByteArrayView bytes) {
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<unsigned long long>(bytes.size()));
    return digest;
}

QString hexString(QByteArrayView digest) {
    return QString::fromLatin1(digest.toByteArray().toHex());
}

} // namespace tolm::FileDigest
