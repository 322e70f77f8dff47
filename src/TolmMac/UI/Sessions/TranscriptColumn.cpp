/*
 * Stacks child widgets vertically without a QLayout, doing the measuring and placing itself.
 * setParts adopts the widgets and relayout places them, while heightForWidth adds up the same
 * heights and gaps to tell the surrounding scroll area how tall the column is. Both get heights
 * through partHeight and its cache, so a part whose content changes must have its entry dropped
 * first, by partChanged or by the event filter.
 */
#include "TolmMac/UI/Sessions/TranscriptColumn.h"

#include <QEvent>
#include <QLayout>
#include <QSet>

namespace tolm {

TranscriptColumn::TranscriptColumn(int maximumContentWidth, int padding, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_maximumContentWidth(maximumContentWidth)
    , m_padding(padding)
    , m_spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // For a widget without a layout, a scroll area looks at this flag to decide whether to ask
    // heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TranscriptColumn::setParts(const QList<QWidget*>& parts) {
    // The same parts may still have changed height or visibility, so they are placed again.
    if (parts == m_parts) {
        relayout();
        return;
    }
    for (QWidget* part : parts) {
        if (part->parentWidget() != this) {
            part->setParent(this);
            part->installEventFilter(this);
            // A part joining a column on screen shows unless it was hidden on purpose.
            if (!part->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
                part->show();
            }
        }
    }
    const QSet<QWidget*> kept(parts.cbegin(), parts.cend());
    for (auto measured = m_heights.begin(); measured != m_heights.end();) {
        if (!kept.contains(measured.key())) {
            measured = m_heights.erase(measured);
        } else {
            ++measured;
        }
    }
    m_parts = parts;
    relayout();
}

// Only forgets the measurement; the caller has to bring about the next layout, as setParts does.
void TranscriptColumn::partChanged(QWidget* part) {
    m_heights.remove(part);
}

// With a maximum of 820 and padding of 20, a width of 1000 gives 780 and a width of 500 gives 460.
// The floor of 1 covers widths smaller than the padding.
int TranscriptColumn::contentWidth(int width) const {
    return std::max(1, std::min(width, m_maximumContentWidth) - 2 * m_padding);
}

// The cache holds one width per part, so asking at another width measures again and replaces the
// entry.
int TranscriptColumn::partHeight(QWidget* part, int width) const {
    const auto measured = m_heights.constFind(part);
    if (measured != m_heights.cend() && measured->first == width) {
        return measured->second;
    }
    int height = part->hasHeightForWidth() ? part->heightForWidth(width) : part->sizeHint().height();
    height = std::max(height, part->minimumHeight());
    m_heights.insert(part, qMakePair(width, height));
    return height;
}

// Must add up exactly as relayout does. With padding 20 and spacing 18, parts of 100 and 60 give
// 40 + 100 + 18 + 60 = 218; a hidden part adds neither height nor gap.
int TranscriptColumn::heightForWidth(int width) const {
    const int inner = contentWidth(width);
    int height = 2 * m_padding;
    bool first = true;
    for (QWidget* part : m_parts) {
        if (part->isHidden()) {
            continue;
        }
        height += (first ? 0 : m_spacing) + partHeight(part, inner);
        first = false;
    }
    return height;
}

QSize TranscriptColumn::sizeHint() const {
    const int width = std::max(this->width(), 200);
    return QSize(width, heightForWidth(width));
}

QSize TranscriptColumn::minimumSizeHint() const {
    return QSize(200, 0);
}

void TranscriptColumn::relayout() {
    const int inner = contentWidth(width());
    // Centres the column: at width 1000 with a maximum of 820 and padding of 20, this is 90 + 20 =
    // 110.
    const int left = (width() - std::min(width(), m_maximumContentWidth)) / 2 + m_padding;
    int y = m_padding;
    bool first = true;
    for (QWidget* part : m_parts) {
        if (part->isHidden()) {
            continue;
        }
        y += first ? 0 : m_spacing;
        first = false;
        const QRect place(left, y, inner, partHeight(part, inner));
        if (part->geometry() != place) {
            part->setGeometry(place);
        }
        y += place.height();
    }
    // Has the parent ask for the height again, as the total may have changed.
    updateGeometry();
}

void TranscriptColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool TranscriptColumn::eventFilter(QObject* watched, QEvent* event) {
    // A part whose own layout changed (a delivery mark shown, a reply rebuilt) is measured again.
    if (event->type() == QEvent::LayoutRequest) {
        // The cast holds because setParts installs this filter on widgets only.
        auto* part = static_cast<QWidget*>(watched);
        m_heights.remove(part);
        // Queued, so that parts are not moved from within the delivery of one part's own event.
        QMetaObject::invokeMethod(this, &TranscriptColumn::relayout, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolm
