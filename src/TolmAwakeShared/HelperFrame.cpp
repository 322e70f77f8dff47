/*
 * Puts a length header before each outgoing payload and cuts incoming bytes back into payloads.
 * Since one append may complete several frames or none, next is called until it returns nothing,
 * and failed then tells a broken stream from an incomplete one.
 */
#include "TolmAwakeShared/HelperFrame.h"

#include "TolmAwakeShared/AwakeCodingError.h"

#include <QtEndian>

namespace tolm {

QByteArray HelperFrame::encode(const QByteArray& payload) {
    if (payload.isEmpty() || payload.size() > maximumPayload) {
        throw AwakeCodingError(QStringLiteral("a frame must hold 1 to %1 bytes").arg(maximumPayload));
    }
    QByteArray frame(headerSize, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

void HelperFrameReader::append(const QByteArray& bytes) {
    if (m_failed) {
        return;
    }
    if (m_offset > 0 && m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

std::optional<QByteArray> HelperFrameReader::next() {
    if (m_failed || buffered() < HelperFrame::headerSize) {
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
    // Checked before waiting for the payload, so an oversized announcement does not make the
    // buffer grow towards it.
    if (length == 0 || length > HelperFrame::maximumPayload) {
        m_failed = true;
        m_buffer.clear();
        m_offset = 0;
        return std::nullopt;
    }
    if (buffered() < HelperFrame::headerSize + static_cast<qsizetype>(length)) {
        return std::nullopt;
    }
    QByteArray payload = m_buffer.mid(m_offset + HelperFrame::headerSize, length);
    m_offset += HelperFrame::headerSize + length;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > HelperFrame::maximumPayload) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    return payload;
}

} // namespace tolm
