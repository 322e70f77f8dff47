#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tolm {

// Cuts a byte stream into lines as the bytes arrive; a line ends with a line feed, a carriage return and a
// line feed, or a carriage return alone, as in an event stream. Bytes are scanned once and consumed lines are
// dropped in batches, so reading a stream costs time in proportion to its length whatever the sizes of its
// chunks, and memory in proportion to the longest line.
class StreamLineReader {
public:
    enum class Next {
        line,       // `line` holds the next line without its line end
        incomplete, // no line end yet: more bytes are needed, or `takeRest()` at the end of the stream
        tooLong,    // the line, finished or not, is longer than the limit
    };

    explicit StreamLineReader(qint64 maxLineBytes);

    void append(QByteArrayView bytes);
    Next next(QByteArray& line);
    // Every byte not yet handed out; the reader is empty afterwards.
    QByteArray takeRest();

    bool isEmpty() const { return pendingBytes() == 0; }
    qsizetype pendingBytes() const { return m_buffer.size() - m_start; }
    // Bytes held, consumed ones included until they are dropped.
    qsizetype heldBytes() const { return m_buffer.size(); }

private:
    void dropConsumed();
    void skipLineFeed();

    QByteArray m_buffer;
    // First byte not yet handed out.
    qsizetype m_start = 0;
    // Bytes from m_start up to here hold no line end.
    qsizetype m_scanned = 0;
    qint64 m_maxLineBytes;
    // The last line ended with a carriage return, so a line feed that follows belongs to its line end.
    bool m_skipLineFeed = false;
};

} // namespace tolm
