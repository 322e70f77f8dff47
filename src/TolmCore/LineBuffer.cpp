/*
 * Gathers bytes in one pending buffer until a line feed arrives, then checks and decodes the line
 * and starts afresh. An overlong line switches to discarding, which lasts across calls until its
 * line feed or finish().
 */
#include "TolmCore/LineBuffer.h"

#include "TolmCore/Text.h"

namespace tolm {

LineBuffer::LineBuffer(qint64 limit)
    : m_limit(limit) {}

void LineBuffer::collect(QByteArrayView bytes) {
    if (m_discarding || bytes.isEmpty()) {
        return;
    }
    // A line of exactly the limit is kept, and a carriage return counts towards it. With a limit
    // of 4, "abc" followed by "de" makes 5 and drops the line.
    if (m_pending.size() + bytes.size() > m_limit) {
        m_pending.clear();
        m_discarding = true;
        return;
    }
    m_pending.append(bytes);
}

QStringList LineBuffer::append(QByteArrayView bytes) {
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            collect(bytes.sliced(start));
            break;
        }
        collect(bytes.sliced(start, end - start));
        // Validity is tested only on the complete line, because a multi-byte character may be
        // split between two calls. An empty line passes and is returned as an empty string.
        if (!m_discarding && Text::isValidUtf8(m_pending)) {
            QString line = QString::fromUtf8(m_pending);
            if (line.endsWith(u'\r')) {
                line.chop(1);
            }
            lines.append(line);
        }
        m_pending.clear();
        m_discarding = false;
        start = end + 1;
    }
    return lines;
}

std::optional<QString> LineBuffer::finish() {
    std::optional<QString> line;
    // Unlike append(), this gives nothing for an empty buffer, so a stream that ends with a line
    // feed yields no extra line.
    if (!m_discarding && !m_pending.isEmpty() && Text::isValidUtf8(m_pending)) {
        line = QString::fromUtf8(m_pending);
    }
    m_pending.clear();
    m_discarding = false;
    return line;
}

} // namespace tolm
