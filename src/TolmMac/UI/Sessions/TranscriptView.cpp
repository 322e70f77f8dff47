/*
 * Turns each conversation state into a column of widgets and decides when to scroll. setState
 * reuses rows by message id, sets the visibility of the empty text, activity row and error, hands
 * the parts to the column, and scrolls only if the last text differs from the remembered one.
 * cameOnScreen goes the same way but suppresses that scroll and jumps instead. The scrolling
 * itself waits for the event loop, so that it works from settled geometry.
 */
#include "TolmMac/UI/Sessions/TranscriptView.h"

#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/SymbolLabel.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"
#include "TolmMac/UI/Sessions/MessageRow.h"
#include "TolmMac/UI/Sessions/SessionDetailLogic.h"
#include "TolmMac/UI/Sessions/TranscriptColumn.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace tolm {

namespace {

constexpr int padding = 20;

} // namespace

TranscriptView::TranscriptView(QWidget* parent)
    : QScrollArea(parent)
    , m_column(new TranscriptColumn(maximumContentWidth, padding, 18))
    , m_empty(new ThemedLabel(
          QStringLiteral(
              "No messages yet. Send a request below. You can also type in the terminal; Tolm follows both."),
          13, Theme::Name::tertiary))
    , m_activity(new QWidget)
    , m_activityText(new ThemedLabel(QStringLiteral("Working…"), 12.5, Theme::Name::secondary))
    , m_error(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), {}, 12.5, Theme::Name::warning))
    , m_animation(new QPropertyAnimation(verticalScrollBar(), "value", this)) {
    setObjectName(QStringLiteral("transcript"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    ThinScrollBars::apply(this);
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);

    m_column->setObjectName(QStringLiteral("transcript.content"));
    m_empty->setObjectName(QStringLiteral("transcript.empty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignHCenter);
    m_empty->setContentsMargins(0, 30, 0, 0);

    m_activity->setObjectName(QStringLiteral("transcript.activity"));
    auto* activity = new QHBoxLayout(m_activity);
    activity->setContentsMargins(0, 0, 0, 0);
    activity->setSpacing(8);
    activity->addWidget(new ActivitySpinner(14));
    m_activityText->setObjectName(QStringLiteral("transcript.activityText"));
    activity->addWidget(m_activityText);
    activity->addStretch(1);
    // Hidden explicitly before the column adopts it: the column shows a newly joined part unless
    // it was hidden on purpose. The same goes for the error below.
    m_activity->hide();

    m_error->setObjectName(QStringLiteral("transcript.error"));
    m_error->hide();
    setWidget(m_column);
    placeParts();
    // Bound after setWidget, which turns the widget's background filling on; the callback also
    // needs widget() to exist.
    Theme::bind(this, [this] {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, Qt::transparent);
        setPalette(colors);
        viewport()->setAutoFillBackground(false);
        widget()->setAutoFillBackground(false);
    });
}

QList<MessageRow*> TranscriptView::rows() const {
    return m_rows;
}

// The order matters: visibility is set before placeParts, because the column skips hidden parts,
// and scrolling comes last, when the target has its place. An update that leaves the last text
// alone, such as a change of tool, does not move the reader.
void TranscriptView::setState(const AssistantConversationState& state) {
    updateRows(state.messages);
    m_empty->setVisible(state.messages.isEmpty());
    m_busy = state.busy;
    m_activity->setVisible(state.busy);
    if (state.busy) {
        m_activityText->setText(SessionDetailLogic::activityText(state.tool));
    }
    const std::optional<QString> error = SessionDetailLogic::errorText(state);
    m_error->setVisible(error.has_value());
    if (error) {
        m_error->setText(*error);
    }
    placeParts();
    const std::optional<QString> last = SessionDetailLogic::lastText(state);
    if (last != m_lastText) {
        m_lastText = last;
        if (m_busy) {
            scrollTo(m_activity, true);
        } else if (!m_rows.isEmpty()) {
            scrollTo(m_rows.constLast(), true);
        }
    }
}

void TranscriptView::cameOnScreen(const AssistantConversationState& state) {
    // Remembering the text first makes setState see no change, so it starts no animated scroll to
    // compete with the jump below.
    m_lastText = SessionDetailLogic::lastText(state);
    setState(state);
    if (!m_rows.isEmpty()) {
        scrollTo(m_rows.constLast(), false);
    }
}

// Going from messages a, b, c to b, c, d deletes the row of a, keeps those of b and c, and creates
// one for d. If only the text of c differs, only that kept row is updated and measured again.
void TranscriptView::updateRows(const QList<AssistantMessage>& messages) {
    QSet<QString> ids;
    ids.reserve(messages.size());
    for (const AssistantMessage& message : messages) {
        ids.insert(message.id);
    }
    for (MessageRow* row : std::as_const(m_rows)) {
        if (!ids.contains(row->message().id)) {
            // The id is read from the row, so the entry has to be removed before the row is
            // deleted.
            m_rowsById.remove(row->message().id);
            delete row;
        }
    }
    QList<MessageRow*> rows;
    rows.reserve(messages.size());
    for (const AssistantMessage& message : messages) {
        MessageRow* row = m_rowsById.value(message.id);
        if (row == nullptr) {
            row = new MessageRow(message);
            m_rowsById.insert(message.id, row);
        } else if (!(row->message() == message)) {
            row->setMessage(message);
            m_column->partChanged(row);
        }
        rows.append(row);
    }
    // Until placeParts runs, the column's own list can still name deleted rows, so nothing may lay
    // it out in between.
    m_rows = rows;
}

// The empty text, activity row and error are passed even while hidden; the column leaves no gap
// for them, and their order stays fixed.
void TranscriptView::placeParts() {
    QList<QWidget*> parts{m_empty};
    for (MessageRow* row : std::as_const(m_rows)) {
        parts.append(row);
    }
    parts.append(m_activity);
    parts.append(m_error);
    m_column->setParts(parts);
}

// The target and count are recorded at the request, before the bar moves.
void TranscriptView::scrollTo(QWidget* target, bool animated) {
    m_lastTarget = target;
    ++m_scrolls;
    // The row may be deleted before the timer fires; the guarded pointer then reads as null and
    // the scroll is dropped.
    QPointer<QWidget> guarded(target);
    QTimer::singleShot(0, this, [this, guarded, animated] {
        if (guarded == nullptr) {
            return;
        }
        // Pending layout requests are delivered now, since the target's position and the bar's
        // range depend on them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int bottom = guarded->mapTo(widget(), QPoint(0, guarded->height())).y() + padding;
        QScrollBar* bar = verticalScrollBar();
        // Brings the target's bottom edge, plus the padding, to the bottom of the viewport: a
        // bottom of 1200 + 20 in a viewport 500 high gives 720. Content shorter than the viewport
        // gives a negative number, which is clamped to the bar's minimum.
        const int value = std::clamp(bottom - viewport()->height(), bar->minimum(), bar->maximum());
        // A running animation would go on writing the bar's value and override a direct jump.
        m_animation->stop();
        if (animated) {
            // Starting from the current value lets a scroll that interrupts another continue from
            // where the bar stands.
            m_animation->setStartValue(bar->value());
            m_animation->setEndValue(value);
            m_animation->start();
        } else {
            bar->setValue(value);
        }
    });
}

} // namespace tolm
