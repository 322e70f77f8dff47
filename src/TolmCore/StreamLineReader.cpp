#include "TolmCore/StreamLineReader.h"

#include <utility>

namespace tolm {

StreamLineReader::StreamLineReader(qint64 maxLineBytes)
    : m_maxLineBytes(maxLineBytes) {}

void StreamLineReader::append(QByteArrayView bytes) {
    dropConsumed();
    m_buffer.append(bytes);
}

StreamLineReader::Next StreamLineReader::next(QByteArray& line) {
    const qsizetype end = m_buffer.indexOf('\n', m_scanned);
    if (end < 0) {
        m_scanned = m_buffer.size();
        // A carriage return at the end may still turn out to belong to the line end.
        qsizetype pending = pendingBytes();
        if (pending > 0 && m_buffer.back() == '\r') {
            --pending;
        }
        return pending > m_maxLineBytes ? Next::tooLong : Next::incomplete;
    }
    qsizetype length = end - m_start;
    if (length > 0 && m_buffer.at(end - 1) == '\r') {
        --length;
    }
    if (length > m_maxLineBytes) {
        return Next::tooLong;
    }
    line = m_buffer.mid(m_start, length);
    m_start = end + 1;
    m_scanned = m_start;
    return Next::line;
}

QByteArray StreamLineReader::takeRest() {
    QByteArray rest = m_buffer.mid(m_start);
    m_buffer.clear();
    m_start = 0;
    m_scanned = 0;
    return rest;
}

void StreamLineReader::dropConsumed() {
    // Dropping only once the consumed part outweighs the rest keeps the copying linear in the stream.
    if (m_start == 0 || m_start < m_buffer.size() - m_start) {
        return;
    }
    m_buffer.remove(0, m_start);
    m_scanned -= m_start;
    m_start = 0;
}

} // namespace tolm
