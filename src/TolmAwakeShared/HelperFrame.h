#pragma once

#include <QByteArray>

#include <optional>

namespace tolm {

// The framing of the helper's socket: a 4-byte big-endian length N (1 to 65,536), then N bytes holding
// one JSON object.
namespace HelperFrame {

inline constexpr qsizetype maximumPayload = 65536;
inline constexpr qsizetype headerSize = 4;

// Throws AwakeCodingError for an empty payload or one over the cap.
QByteArray encode(const QByteArray& payload);

} // namespace HelperFrame

// Cuts a byte stream into frame payloads. A header announcing an empty frame or one over the cap makes
// the reader fail for good: the connection is to be closed.
class HelperFrameReader {
public:
    void append(const QByteArray& bytes);
    // The next complete payload, if one has arrived.
    std::optional<QByteArray> next();
    bool failed() const { return m_failed; }
    // Bytes received and not yet handed out.
    qsizetype buffered() const { return m_buffer.size() - m_offset; }

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    bool m_failed = false;
};

} // namespace tolm
