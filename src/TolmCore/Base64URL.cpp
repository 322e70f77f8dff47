/*
 * Encodes bytes as Base64 text that can stand in a URL unescaped.
 */
#include "TolmCore/Base64URL.h"

namespace tolm::Base64URL {

QString encode(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace tolm::Base64URL
