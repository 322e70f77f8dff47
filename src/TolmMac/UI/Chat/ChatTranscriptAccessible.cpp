/*
 * Presents the chat viewport to assistive technology as one flat list of children: the fixed
 * widgets above the messages, then the rows, then the activity line. A row with a view is answered
 * by that view's own interface; a row without one gets a text element, created on first request
 * and kept by row key. Index lookup, reverse lookup and hit testing share this numbering, so a
 * change to the order must be made in all of them.
 */
#include "TolmMac/UI/Chat/ChatTranscriptAccessible.h"

#include "TolmMac/UI/Chat/ChatTranscript.h"
#include "TolmMac/UI/Chat/ChatTranscriptRowAccessible.h"

namespace tolm {

ChatTranscriptAccessible::ChatTranscriptAccessible(QWidget* viewport, ChatTranscript* transcript)
    : QAccessibleWidget(viewport)
    , m_transcript(transcript) {}

// The elements are registered with QAccessible, which holds them by id, so they have to be deleted
// through it. This does not touch the transcript, which may already be gone.
ChatTranscriptAccessible::~ChatTranscriptAccessible() {
    for (const QAccessible::Id id : std::as_const(m_elements)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

QList<QWidget*> ChatTranscriptAccessible::above() const {
    return {m_transcript->loadEarlierButton()->parentWidget(), m_transcript->progressRow()};
}

QWidget* ChatTranscriptAccessible::below() const {
    return m_transcript->activityRow();
}

// Two widgets above and one below surround the rows: with 3 rows there are 6 children, rows at 2
// to 4 and the activity line at 5. Without a transcript there are none.
int ChatTranscriptAccessible::childCount() const {
    return m_transcript ? int(above().size() + m_transcript->rowCount()) + 1 : 0;
}

QAccessibleInterface* ChatTranscriptAccessible::child(int index) const {
    if (!m_transcript || index < 0) {
        return nullptr;
    }
    const QList<QWidget*> fixed = above();
    if (index < fixed.size()) {
        return QAccessible::queryAccessibleInterface(fixed.at(index));
    }
    const qsizetype row = index - fixed.size();
    if (row < m_transcript->rowCount()) {
        QWidget* view = m_transcript->rowView(row);
        return view ? QAccessible::queryAccessibleInterface(view) : rowElement(row);
    }
    return row == m_transcript->rowCount() ? QAccessible::queryAccessibleInterface(below()) : nullptr;
}

QAccessibleInterface* ChatTranscriptAccessible::rowElement(qsizetype row) const {
    const QString key = m_transcript->rowKeyAt(row);
    const auto found = m_elements.constFind(key);
    if (found != m_elements.constEnd()) {
        return QAccessible::accessibleInterface(*found);
    }
    // Sweeping waits until the map outgrows the rows: with 10 rows it runs once more than 84
    // elements are held, so most requests skip the scan.
    if (m_elements.size() > 2 * m_transcript->rowCount() + 64) {
        forgetGone();
    }
    const QAccessible::Id id =
        QAccessible::registerAccessibleInterface(new ChatTranscriptRowAccessible(m_transcript, key, row));
    m_elements.insert(key, id);
    return QAccessible::accessibleInterface(id);
}

void ChatTranscriptAccessible::forgetGone() const {
    for (auto element = m_elements.begin(); element != m_elements.end();) {
        if (!QAccessible::accessibleInterface(element.value())->isValid()) {
            QAccessible::deleteAccessibleInterface(element.value());
            element = m_elements.erase(element);
        } else {
            ++element;
        }
    }
}

// Inverse of child(). Widgets are matched by object, text elements by the row they report.
int ChatTranscriptAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!m_transcript || child == nullptr) {
        return -1;
    }
    const QList<QWidget*> fixed = above();
    if (QObject* object = child->object()) {
        if (const qsizetype at = fixed.indexOf(object); at >= 0) {
            return int(at);
        }
        if (object == below()) {
            return int(fixed.size() + m_transcript->rowCount());
        }
        for (qsizetype row = 0; row < m_transcript->rowCount(); ++row) {
            if (m_transcript->rowView(row) == object) {
                return int(fixed.size() + row);
            }
        }
        return -1;
    }
    const auto* element = dynamic_cast<const ChatTranscriptRowAccessible*>(child);
    const qsizetype row = element ? element->row() : -1;
    // A row that has since got a view is represented by that view, so its old text element no
    // longer has an index.
    return row >= 0 && !m_transcript->rowView(row) ? int(fixed.size() + row) : -1;
}

QAccessibleInterface* ChatTranscriptAccessible::childAt(int x, int y) const {
    if (!m_transcript) {
        return nullptr;
    }
    // Row geometry is in viewport coordinates, so the screen point is converted first.
    const QPoint point = widget()->mapFromGlobal(QPoint(x, y));
    const QList<QWidget*> fixed = above();
    for (qsizetype at = 0; at < fixed.size(); ++at) {
        // A hidden widget keeps its geometry, hence the visibility test.
        if (fixed.at(at)->isVisible() && fixed.at(at)->geometry().contains(point)) {
            return child(int(at));
        }
    }
    for (qsizetype row = 0; row < m_transcript->rowCount(); ++row) {
        if (m_transcript->rowGeometry(row).contains(point)) {
            return child(int(fixed.size() + row));
        }
    }
    return below()->isVisible() && below()->geometry().contains(point)
               ? child(int(fixed.size() + m_transcript->rowCount()))
               : nullptr;
}

} // namespace tolm
