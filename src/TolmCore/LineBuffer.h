#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolm {

// Splits a byte stream into UTF-8 lines at line feeds, holding at most `limit` bytes of an unfinished
// line. A line longer than the limit is dropped up to its line feed; a line that is not valid UTF-8 is
// dropped. Not thread-safe: its owner lets one caller at a time use it.
class LineBuffer {
public:
    explicit LineBuffer(qint64 limit);

    // The lines that these bytes complete, in order, without their line feed and one carriage return.
    QStringList append(QByteArrayView bytes);
    // The last, unterminated line, if any; the buffer is as new afterwards.
    std::optional<QString> finish();

    qint64 limit() const { return m_limit; }
    bool isDiscarding() const { return m_discarding; }
    qsizetype pendingSize() const { return m_pending.size(); }

private:
    void collect(QByteArrayView bytes);

    QByteArray m_pending;
    bool m_discarding = false;
    qint64 m_limit;
};

} // namespace tolm
