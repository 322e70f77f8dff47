/*
 * Encodes bytes as standard Base64 and decodes only its canonical form. The decoder checks length,
 * alphabet and unused bits itself before Qt does the actual conversion.
 */
#include "TolmCore/Base64.h"

namespace tolm::Base64 {

QString encode(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// Gives the character's 6-bit value, or -1 outside the alphabet; the padding sign is outside it as
// well.
static int valueOf(QChar character) {
    const char16_t code = character.unicode();
    if (code >= u'A' && code <= u'Z') {
        return code - u'A';
    }
    if (code >= u'a' && code <= u'z') {
        return code - u'a' + 26;
    }
    if (code >= u'0' && code <= u'9') {
        return code - u'0' + 52;
    }
    if (code == u'+') {
        return 62;
    }
    if (code == u'/') {
        return 63;
    }
    return -1;
}

std::optional<QByteArray> decodeStrict(QStringView text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    if (text.endsWith(u"==")) {
        padding = 2;
    } else if (text.endsWith(u'=')) {
        padding = 1;
    }
    const qsizetype dataLength = text.size() - padding;
    // An equals sign before the final padding is rejected here, so "====" fails. Characters beyond
    // Latin-1 also stop here, before toLatin1 could replace them.
    for (qsizetype index = 0; index < dataLength; ++index) {
        if (valueOf(text.at(index)) < 0) {
            return std::nullopt;
        }
    }
    if (padding > 0) {
        // The bits below the last character's used bits must be zero, so that each text has one decoding.
        const int last = valueOf(text.at(dataLength - 1));
        // "QQ==" passes because Q is 16 and its low four bits are zero; "QR==" fails because R is
        // 17.
        if ((padding == 2 && (last & 0x0F) != 0) || (padding == 1 && (last & 0x03) != 0)) {
            return std::nullopt;
        }
    }
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return *result;
}

} // namespace tolm::Base64
