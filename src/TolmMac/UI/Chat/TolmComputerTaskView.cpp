/*
 * Shows one task's feed as a card. Feed changes and the card's own expand control both go through
 * render, which compares the feed with the copy in m_shown and stops when they are equal. The
 * widgets are built once in the constructor, then shown, hidden and filled; only the activity rows
 * are rebuilt. The check time grows old without the feed changing, so it has its own chain of
 * single-shot timers, which runs only while the card is visible.
 */
#include "TolmMac/UI/Chat/TolmComputerTaskView.h"

#include "TolmCore/Clock.h"
#include "TolmCore/TimerFactory.h"
#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatMessageBody.h"
#include "TolmMac/UI/Chat/ChatTaskActivityItem.h"
#include "TolmMac/UI/Chat/ChatTaskFeeds.h"
#include "TolmMac/UI/Chat/ChatTextButton.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/RelativeTime.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <limits>

namespace tolm {

namespace {

// A checkedAt with this value means there is no check to show. It must stay out of the
// elapsed-time subtraction, because the current time minus the smallest qint64 overflows.
constexpr qint64 neverChecked = std::numeric_limits<qint64>::min();

// The expanded activity: its entries under a hairline across the top.
class ActivityList final : public QWidget {
public:
    ActivityList() {
        setObjectName(QStringLiteral("chat.task.activity"));
        Theme::bind(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, 0, width(), 1), Theme::line());
    }
};

QHBoxLayout* row(QWidget* holder, int spacing) {
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

ThemedLabel* wrapped(double pixelSize, const QString& name) {
    auto* label = new ThemedLabel(QString(), pixelSize, Theme::Name::secondary);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

TolmComputerTaskView::TolmComputerTaskView(TolmComputerTaskReference reference, ChatTaskFeeds& feeds,
                                           const Clock& clock, TimerFactory& timers, QWidget* parent)
    : QWidget(parent)
    , m_reference(std::move(reference))
    , m_feeds(&feeds)
    , m_clock(clock)
    , m_timers(timers) {
    setObjectName(QStringLiteral("chat.task.") + m_reference.taskId);
    setAccessibleName(tr("%1 task").arg(m_reference.name()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Theme::bind(this, [this] { update(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("chat.task.header"));
    QHBoxLayout* headerRow = row(header, 9);
    // Spinner and mark share one place in the row; render shows exactly one of them.
    m_spinner = new ActivitySpinner(14);
    m_spinner->setObjectName(QStringLiteral("chat.task.spinner"));
    m_mark = new SymbolView(QStringLiteral("clock"), 14, Theme::Name::secondary);
    m_mark->setObjectName(QStringLiteral("chat.task.mark"));
    auto* name = new ThemedLabel(m_reference.name(), 13, Theme::Name::ink, QFont::Medium);
    name->setObjectName(QStringLiteral("chat.task.name"));
    m_status = new ThemedLabel(QString(), 13, Theme::Name::secondary);
    m_status->setObjectName(QStringLiteral("chat.task.status"));
    m_refresh = new ChatIconButton(QStringLiteral("arrow.clockwise"), 13, Theme::Name::secondary,
                                   QSize(24, 24), tr("Refresh %1 task").arg(m_reference.name()));
    m_refresh->setObjectName(QStringLiteral("chat.task.refresh"));
    m_refresh->setToolTip(tr("Refresh task status"));
    headerRow->addWidget(m_spinner);
    headerRow->addWidget(m_mark);
    headerRow->addWidget(name);
    headerRow->addWidget(m_status);
    headerRow->addStretch(1);
    headerRow->addWidget(m_refresh);
    column->addWidget(header);

    m_error = wrapped(12, QStringLiteral("chat.task.error"));
    column->addWidget(m_error);

    m_latest = new ChatMessageBody(QString());
    m_latest->setObjectName(QStringLiteral("chat.task.latest"));
    column->addWidget(m_latest);
    m_waiting = wrapped(13, QStringLiteral("chat.task.waiting"));
    m_waiting->setText(tr("Waiting for the first update from %1.").arg(m_reference.name()));
    column->addWidget(m_waiting);

    m_footer = new QWidget;
    m_footer->setObjectName(QStringLiteral("chat.task.footer"));
    QHBoxLayout* footerRow = row(m_footer, 12);
    m_checked = new QWidget;
    m_checked->setObjectName(QStringLiteral("chat.task.checked"));
    QHBoxLayout* checkedRow = row(m_checked, 3);
    // The sentence is split over three labels, so a tick changes only the time in the middle.
    checkedRow->addWidget(new ThemedLabel(tr("Status checked"), 11, Theme::Name::secondary));
    m_checkedTime = new ThemedLabel(QString(), 11, Theme::Name::secondary);
    m_checkedTime->setObjectName(QStringLiteral("chat.task.checkedTime"));
    checkedRow->addWidget(m_checkedTime);
    checkedRow->addWidget(new ThemedLabel(tr("ago"), 11, Theme::Name::secondary));
    footerRow->addWidget(m_checked);
    footerRow->addStretch(1);
    m_expand = new ChatTextButton(tr("Show activity"), 11, Theme::Name::accent, QMargins(2, 1, 2, 1));
    m_expand->setObjectName(QStringLiteral("chat.task.expand"));
    footerRow->addWidget(m_expand);
    column->addWidget(m_footer);

    m_activity = new ActivityList;
    m_activityColumn = new QVBoxLayout(m_activity);
    // The top margin of 10 keeps the entries clear of the hairline painted at the top edge.
    m_activityColumn->setContentsMargins(0, 10, 0, 0);
    m_activityColumn->setSpacing(14);
    m_truncated = new ThemedLabel(tr("Showing recent activity."), 11, Theme::Name::secondary);
    m_truncated->setObjectName(QStringLiteral("chat.task.truncated"));
    // Added first but shown last: renderActivity inserts its rows from index 0, which pushes this
    // note down below them.
    m_activityColumn->addWidget(m_truncated);
    column->addWidget(m_activity);

    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        // The store's refresh runs to its end even when the card that asked for it goes away.
        runDetached(m_feeds, [feeds = m_feeds, reference = m_reference] {
            return feeds->refreshTaskActivity(reference);
        });
    });
    connect(m_expand, &QAbstractButton::clicked, this, &TolmComputerTaskView::toggleExpanded);
    connect(&feeds, &ChatTaskFeeds::taskFeedsChanged, this, &TolmComputerTaskView::render);
    render();
}

TolmComputerTaskView::~TolmComputerTaskView() = default;

bool TolmComputerTaskView::spins(const TolmComputerTaskFeed& feed) {
    // Loading by itself spins only before the first snapshot. During a later refresh the result
    // rests on working() alone, so a task that is not working keeps its mark.
    return feed.working() || (feed.loading && !feed.snapshot);
}

QString TolmComputerTaskView::markSymbol(const TolmComputerTaskFeed& feed) {
    // An error outweighs completion: a completed snapshot whose feed also has an error shows the
    // clock.
    const bool completed =
        feed.snapshot && feed.snapshot->status == TolmComputerTaskSnapshot::Status::completed && !feed.error;
    return completed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("clock");
}

void TolmComputerTaskView::render() {
    // The feeds object may be destroyed before the card. The pointer is then null and the card
    // keeps what it last showed.
    if (!m_feeds) {
        return;
    }
    const TolmComputerTaskFeed feed = m_feeds->feed(m_reference);
    // render is not told which task changed, so the comparison is what spares a card whose own
    // feed is the same.
    if (m_shown && *m_shown == feed) {
        return;
    }
    m_shown = feed;

    const bool spinning = spins(feed);
    m_spinner->setVisible(spinning);
    m_mark->setVisible(!spinning);
    const QString symbol = markSymbol(feed);
    m_mark->setSymbol(symbol);
    // The colour is chosen from the symbol, so the two cannot disagree.
    m_mark->setColor(symbol == QLatin1String("clock") ? Theme::Name::secondary : Theme::Name::success);
    m_status->setText(feed.label());
    setAccessibleDescription(feed.label());
    // Disabled while a check runs, so further clicks cannot ask for the same refresh again.
    m_refresh->setEnabled(!feed.loading);

    m_error->setText(feed.error.value_or(QString()));
    m_error->setVisible(feed.error.has_value());

    renderLatest(feed);

    m_footer->setVisible(feed.snapshot.has_value());
    // Set before the two calls below, as both read whether m_checked is hidden to decide if there
    // is a time to show.
    m_checked->setVisible(feed.snapshot && feed.checkedAt != neverChecked);
    renderCheckTime();
    scheduleCheckTime();
    m_expand->setVisible(feed.snapshot && !feed.snapshot->items.isEmpty());
    m_activity->setVisible(feed.snapshot && m_expanded);
    // Rows are made only for an open card; a closed one catches up when it is expanded.
    if (feed.snapshot && m_expanded) {
        renderActivity(*feed.snapshot);
    }
    updateGeometry();
}

void TolmComputerTaskView::renderLatest(const TolmComputerTaskFeed& feed) {
    const std::optional<TolmComputerTaskSnapshot::Item> latest =
        feed.snapshot ? feed.snapshot->latest() : std::nullopt;
    if (latest) {
        // An item without text shows its command instead, or nothing if it has neither.
        const QString text = latest->text.isEmpty() ? latest->command.value_or(QString()) : latest->text;
        if (text != m_latest->text()) {
            m_latest->setText(text);
        }
    }
    // Without a latest item the body keeps its old text and is merely hidden.
    m_latest->setVisible(latest.has_value());
    // The waiting line needs a running task. One that has ended with nothing to show gets neither
    // this line nor a body.
    m_waiting->setVisible(!latest && feed.snapshot &&
                          feed.snapshot->status == TolmComputerTaskSnapshot::Status::running);
}

void TolmComputerTaskView::renderActivity(const TolmComputerTaskSnapshot& snapshot) {
    // Set ahead of the comparison, since truncated can change while the items stay the same.
    m_truncated->setVisible(snapshot.truncated);
    if (m_listed == snapshot.items) {
        return;
    }
    m_listed = snapshot.items;
    // findChildren returns its own list, so deleting rows does not disturb the walk. Each deleted
    // row also leaves the layout, so only the note remains.
    for (ChatTaskActivityItem* item : m_activity->findChildren<ChatTaskActivityItem*>()) {
        delete item;
    }
    // Counting from 0 keeps the snapshot's order above the note: three items take places 0, 1 and
    // 2, and the note moves to 3.
    int index = 0;
    for (const TolmComputerTaskSnapshot::Item& item : snapshot.items) {
        m_activityColumn->insertWidget(index++, new ChatTaskActivityItem(item));
    }
}

void TolmComputerTaskView::renderCheckTime() {
    // isHidden tells only whether the label itself was hidden, not whether the card is on screen,
    // so the text is ready before the card first appears.
    if (m_checked->isHidden() || !m_shown) {
        return;
    }
    m_checkedTime->setText(RelativeTime::text(m_clock.nowMilliseconds() - m_shown->checkedAt));
}

// The check time reads as a distance from now, so it is kept current while it is on screen.
void TolmComputerTaskView::scheduleCheckTime() {
    // Here the card must be visible too, so one off screen arms no timer.
    if (!isVisible() || m_checked->isHidden() || !m_shown) {
        m_checkTimeTick.reset();
        return;
    }
    const qint64 elapsed = m_clock.nowMilliseconds() - m_shown->checkedAt;
    // The wait depends on the age of the check, so every tick works it out anew instead of
    // repeating a fixed period.
    m_checkTimeTick = m_timers.singleShot(RelativeTime::refreshInterval(elapsed), [this] {
        renderCheckTime();
        scheduleCheckTime();
    });
}

void TolmComputerTaskView::setExpanded(bool expanded) {
    if (expanded != m_expanded) {
        toggleExpanded();
    }
}

void TolmComputerTaskView::toggleExpanded() {
    m_expanded = !m_expanded;
    m_expand->setText(m_expanded ? tr("Hide activity") : tr("Show activity"));
    m_expand->setAccessibleName(m_expand->text());
    m_expand->updateGeometry();
    // Expansion is not part of the feed, so without clearing the copy render would find nothing
    // changed and stop.
    m_shown.reset();
    render();
}

void TolmComputerTaskView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, Theme::sunken());
}

void TolmComputerTaskView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // No ticks ran while the card was hidden, so the text is brought up to date before the next
    // one is scheduled.
    renderCheckTime();
    scheduleCheckTime();
}

void TolmComputerTaskView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_checkTimeTick.reset();
}

} // namespace tolm
