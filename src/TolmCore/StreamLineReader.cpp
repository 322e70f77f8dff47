#include "TolmCore/StreamLineReader.h"

#include <algorithm>
#include <utility>

namespace tolm {

StreamLineReader::StreamLineReader(qint64 maxLineBytes)
    : m_maxLineBytes(maxLineBytes) {}

void StreamLineReader::append(QByteArrayView bytes) {
    dropConsumed();
    m_buffer.append(bytes);
}

StreamLineReader::Next StreamLineReader::next(QByteArray& line) {
    skipLineFeed();
    const char* const data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    qsizetype end = m_scanned;
    while (end < size && data[end] != '\n' && data[end] != '\r') {
        ++end;
    }
    if (end == size) {
        m_scanned = end;
        return pendingBytes() > m_maxLineBytes ? Next::tooLong : Next::incomplete;
    }
    const qsizetype length = end - m_start;
    if (length > m_maxLineBytes) {
        return Next::tooLong;
    }
    line = m_buffer.mid(m_start, length);
    // The line is handed out at once, without waiting to see whether a line feed follows its carriage return.
    m_skipLineFeed = data[end] == '\r';
    m_start = end + 1;
    m_scanned = m_start;
    return Next::line;
}

void StreamLineReader::skipLineFeed() {
    if (!m_skipLineFeed || m_start == m_buffer.size()) {
        return;
    }
    m_skipLineFeed = false;
    if (m_buffer.at(m_start) == '\n') {
        ++m_start;
        m_scanned = std::max(m_scanned, m_start);
    }
}

QByteArray StreamLineReader::takeRest() {
    skipLineFeed();
    m_skipLineFeed = false;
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
