#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tolm::FileDigest {

inline constexpr qint64 readPieceBytes = 1048576;

// The SHA-256 of a file's contents as 64 lower-case hexadecimal characters, read in pieces so that memory
// stays bounded. Throws tolm::Error when the file cannot be opened or read.
QString sha256(const QString& filePath);
// The 32-byte SHA-256 of bytes in memory.
QByteArray sha256Of(QByteArrayView bytes);
// Each byte as two lower-case hexadecimal digits, nothing between them.
QString hexString(QByteArrayView digest);

} // namespace tolm::FileDigest
