/*
 * Answers a screen reader's questions about one transcript row by looking the row up afresh for
 * each answer. Text, place and state go through row(), which turns the stored key into a current
 * index, and then ask the transcript about that index. Once the key matches nothing or the
 * transcript is destroyed, they give empty values or an invalid state.
 */
#include "TolmMac/UI/Chat/ChatTranscriptRowAccessible.h"

#include "TolmMac/UI/Chat/ChatTranscript.h"

#include <QWindow>

namespace tolm {

ChatTranscriptRowAccessible::ChatTranscriptRowAccessible(ChatTranscript* transcript, QString key,
                                                         qsizetype row)
    : m_transcript(transcript)
    , m_key(std::move(key))
    , m_row(row) {}

qsizetype ChatTranscriptRowAccessible::row() const {
    const qsizetype count = m_transcript ? m_transcript->rowCount() : 0;
    if (m_row >= 0 && m_row < count && m_transcript->rowKeyAt(m_row) == m_key) {
        return m_row;
    }
    // The old index is cleared first because the search runs only while m_row is negative. A row
    // last seen at 5 is found at 7 after two rows are inserted above it; with no match m_row stays
    // -1, and the next call searches again.
    m_row = -1;
    for (qsizetype index = 0; index < count && m_row < 0; ++index) {
        m_row = m_transcript->rowKeyAt(index) == m_key ? index : -1;
    }
    return m_row;
}

bool ChatTranscriptRowAccessible::isValid() const {
    return row() >= 0;
}

QWindow* ChatTranscriptRowAccessible::window() const {
    return m_transcript ? m_transcript->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ChatTranscriptRowAccessible::parent() const {
    return m_transcript ? QAccessible::queryAccessibleInterface(m_transcript->viewport()) : nullptr;
}

QString ChatTranscriptRowAccessible::text(QAccessible::Text type) const {
    const qsizetype shown = row();
    if (shown < 0) {
        return {};
    }
    switch (type) {
    case QAccessible::Name:
        return m_transcript->rowText(shown);
    case QAccessible::Description:
        return m_transcript->rowPartName(shown);
    default:
        return {};
    }
}

QRect ChatTranscriptRowAccessible::rect() const {
    const qsizetype shown = row();
    if (shown < 0) {
        return {};
    }
    const QRect place = m_transcript->rowGeometry(shown);
    return QRect(m_transcript->viewport()->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State ChatTranscriptRowAccessible::state() const {
    QAccessible::State state;
    const qsizetype shown = row();
    if (shown < 0) {
        state.invalid = true;
        return state;
    }
    state.readOnly = true;
    state.invisible = !m_transcript->isVisible();
    // A row scrolled out of the viewport is still a valid element, only marked as offscreen.
    state.offscreen = !m_transcript->viewport()->rect().intersects(m_transcript->rowGeometry(shown));
    return state;
}

} // namespace tolm
