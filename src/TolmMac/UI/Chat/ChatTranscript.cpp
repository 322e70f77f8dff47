#include "TolmMac/UI/Chat/ChatTranscript.h"

#include "TolmCore/DetachedTask.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"
#include "TolmMac/UI/Chat/ChatTextButton.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QScrollBar>

#include <algorithm>

namespace tolm {

namespace {

constexpr int tailHeight = 1;

bool sameText(const QString& a, const QString& b) {
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

// Unchanged messages of a new list share their parts with the old one, so most are told apart without
// reading.
bool unchanged(const TolmChatMessage& a, const TolmChatMessage& b) {
    const TolmChatMessage::Content& x = a.content;
    const TolmChatMessage::Content& y = b.content;
    const bool shared = a.id.constData() == b.id.constData() && x.text.constData() == y.text.constData() &&
                        x.text.size() == y.text.size() && x.sources.constData() == y.sources.constData() &&
                        x.attachments.constData() == y.attachments.constData() &&
                        x.toolCalls.constData() == y.toolCalls.constData() && a.status == b.status &&
                        x.phoneDetails == y.phoneDetails && a.role == b.role;
    return shared || a == b;
}

QWidget* centred(QWidget* child) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(child);
    row->addStretch(1);
    return holder;
}

} // namespace

ChatTranscript::ChatTranscript(ChatPageStore& store, ChatPageState& state,
                               TolmChatMessageView::TaskCardFactory taskCards, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_store(store)
    , m_state(state)
    , m_taskCards(std::move(taskCards)) {
    setObjectName(QStringLiteral("chatTranscript"));
    setAccessibleName(QStringLiteral("Messages"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(40);
    ThinScrollBars::apply(this);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    m_loadEarlier = new ChatTextButton(tr("Load earlier messages"), 12, Theme::Name::secondary, {6, 4, 6, 4});
    m_loadEarlier->setObjectName(QStringLiteral("chatTranscript.loadEarlier"));
    m_loadEarlierRow = centred(m_loadEarlier);
    m_loadEarlierRow->setParent(viewport());
    connect(m_loadEarlier, &QAbstractButton::clicked, this,
            [this] { runDetached(m_store.refreshMessages(true)); });

    auto* spinner = new ActivitySpinner(16);
    m_progress = centred(spinner);
    m_progress->setObjectName(QStringLiteral("chatTranscript.progress"));
    m_progress->setParent(viewport());

    m_activity = new QWidget(viewport());
    m_activity->setObjectName(QStringLiteral("chatTranscript.activity"));
    auto* activity = new QHBoxLayout(m_activity);
    activity->setContentsMargins(0, 0, 0, 0);
    activity->setSpacing(8);
    activity->addWidget(new ActivitySpinner(14));
    m_activityText = new ThemedLabel(QString(), 13, Theme::Name::secondary);
    m_activityText->setObjectName(QStringLiteral("chatTranscript.activityText"));
    activity->addWidget(m_activityText);
    activity->addStretch(1);
    m_follow =
        new ChatIconButton(QStringLiteral("pause"), 12, Theme::Name::secondary, QSize(24, 24), QString());
    m_follow->setObjectName(QStringLiteral("chatTranscript.follow"));
    activity->addWidget(m_follow);
    connect(m_follow, &QAbstractButton::clicked, this,
            [this] { m_state.toggle(ChatPageState::Flag::followingReply); });

    connect(&m_store, &ChatPageStore::messagesChanged, this, &ChatTranscript::syncMessages);
    connect(&m_store, &ChatPageStore::messageChanged, this, &ChatTranscript::syncMessage);
    connect(&m_store, &ChatPageStore::historyChanged, this, &ChatTranscript::syncHistory);
    connect(&m_store, &ChatPageStore::replyChanged, this, &ChatTranscript::syncReply);
    connect(&m_store, &ChatPageStore::selectionChanged, this, [this, id = m_store.selectedID()]() mutable {
        if (m_store.selectedID() != id) {
            id = m_store.selectedID();
            scrollToTail();
        }
    });
    connect(&m_state, &ChatPageState::changed, this, [this](ChatPageState::Flag flag) {
        if (flag == ChatPageState::Flag::followingReply) {
            syncFollow();
        }
    });

    adoptMessages(m_store.messages());
    if (!m_rows.empty()) {
        m_lastID = m_rows.back().message.id;
        m_lastText = m_rows.back().message.content.text;
    }
    m_loadEarlierRow->setVisible(m_store.hasOlder());
    m_loadEarlier->setEnabled(!m_store.loadingMessages());
    m_progress->setVisible(m_store.loadingMessages());
    m_activity->setVisible(m_store.sending());
    m_activityText->setText(m_store.activity());
    syncFollow();
    layoutContent(std::nullopt);
}

QList<TolmChatMessageView*> ChatTranscript::liveRows() const {
    std::vector<qsizetype> live = m_live;
    std::sort(live.begin(), live.end());
    QList<TolmChatMessageView*> views;
    for (qsizetype index : live) {
        views.append(m_rows[size_t(index)].view);
    }
    return views;
}

TolmChatMessageView* ChatTranscript::rowView(qsizetype index) const {
    return index >= 0 && index < rowCount() ? m_rows[size_t(index)].view.data() : nullptr;
}

QWidget* ChatTranscript::loadEarlierButton() const {
    return m_loadEarlier;
}

int ChatTranscript::scrollPosition() const {
    return verticalScrollBar()->value();
}

bool ChatTranscript::atEnd() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

int ChatTranscript::contentWidth() const {
    return std::max(120, std::min(maximumContentWidth, viewport()->width() - 2 * sidePadding));
}

int ChatTranscript::columnLeft(int columnWidth) const {
    // Centred in the whole width, as the composer below is, unless that would put it under the scroll bar.
    return std::clamp((width() - columnWidth) / 2, 0, std::max(0, viewport()->width() - columnWidth));
}

int ChatTranscript::estimate(const TolmChatMessage& message) const {
    const QString& text = message.content.text;
    const int perLine = std::max(20, contentWidth() / 8);
    const int lines = int(text.size() / perLine + text.count(QLatin1Char('\n'))) + 1;
    const int attachments = message.content.attachments.isEmpty() ? 0 : 90;
    return TolmChatMessageView::isUser(message) ? 24 + lines * 22 + attachments
                                                : 40 + lines * 24 + attachments;
}

void ChatTranscript::recomputeTops(qsizetype from) {
    m_tops.resize(m_rows.size());
    for (size_t index = size_t(std::max<qsizetype>(from, 0)); index < m_rows.size(); ++index) {
        m_tops[index] = index == 0 ? 0 : m_tops[index - 1] + m_rows[index - 1].height + rowSpacing;
    }
}

void ChatTranscript::adoptMessages(const QList<TolmChatMessage>& messages) {
    QHash<QString, size_t> previous;
    previous.reserve(qsizetype(m_rows.size()));
    for (size_t index = 0; index < m_rows.size(); ++index) {
        previous.insert(m_rows[index].message.id, index);
    }
    std::vector<Row> rows;
    rows.reserve(size_t(messages.size()));
    for (const TolmChatMessage& message : messages) {
        const auto found = previous.constFind(message.id);
        if (found != previous.constEnd() && !m_rows[*found].message.id.isNull()) {
            Row row = std::move(m_rows[*found]);
            m_rows[*found].message.id = QString();
            if (!unchanged(row.message, message)) {
                row.message = message;
                row.measuredWidth = 0;
                if (row.view) {
                    row.view->setMessage(message);
                } else {
                    row.height = estimate(message);
                }
            }
            rows.push_back(std::move(row));
        } else {
            rows.push_back(Row{message, estimate(message), 0, nullptr});
        }
    }
    for (Row& gone : m_rows) {
        if (!gone.message.id.isNull()) {
            m_rowStates.forget(gone.message.id);
        }
        delete gone.view.data();
    }
    m_rows = std::move(rows);
    rebuildLive();
    recomputeTops(0);
}

void ChatTranscript::rebuildLive() {
    m_live.clear();
    for (size_t index = 0; index < m_rows.size(); ++index) {
        if (m_rows[index].view) {
            m_live.push_back(qsizetype(index));
        }
    }
}

std::optional<ChatTranscript::Anchor> ChatTranscript::anchor() const {
    if (m_rows.empty()) {
        return std::nullopt;
    }
    const int position = scrollPosition() - m_messagesTop;
    // The first row whose bottom is below the top of the view.
    auto first = std::upper_bound(m_tops.begin(), m_tops.end(), position);
    size_t index = first == m_tops.begin() ? 0 : size_t(first - m_tops.begin()) - 1;
    if (m_tops[index] + m_rows[index].height < position && index + 1 < m_rows.size()) {
        ++index;
    }
    return Anchor{m_rows[index].message.id, rowTop(qsizetype(index)) - scrollPosition(), index};
}

void ChatTranscript::syncMessages() {
    const std::optional<Anchor> keep = anchor();
    const QList<TolmChatMessage>& messages = m_store.messages();
    bool sameRows = size_t(messages.size()) == m_rows.size();
    for (size_t index = 0; sameRows && index < m_rows.size(); ++index) {
        sameRows = sameText(m_rows[index].message.id, messages.at(qsizetype(index)).id);
    }
    if (sameRows) {
        qsizetype changedFrom = -1;
        for (size_t index = 0; index < m_rows.size(); ++index) {
            Row& row = m_rows[index];
            const TolmChatMessage& message = messages.at(qsizetype(index));
            if (unchanged(row.message, message)) {
                continue;
            }
            row.message = message;
            if (row.view) {
                row.view->setMessage(message);
                measure(qsizetype(index));
            } else {
                row.height = estimate(message);
                row.measuredWidth = 0;
            }
            if (changedFrom < 0) {
                changedFrom = qsizetype(index);
            }
        }
        if (changedFrom >= 0) {
            recomputeTops(changedFrom);
        }
    } else {
        adoptMessages(messages);
    }
    followOrKeep(keep);
}

void ChatTranscript::syncMessage(const QString& id) {
    const QList<TolmChatMessage>& messages = m_store.messages();
    // The message that changed is nearly always the newest, so it is looked for from the end.
    qsizetype index = rowCount() - 1;
    while (index >= 0 && m_rows[size_t(index)].message.id != id) {
        --index;
    }
    if (index < 0 || index >= messages.size() || messages.at(index).id != id) {
        syncMessages();
        return;
    }
    const std::optional<Anchor> keep = anchor();
    Row& row = m_rows[size_t(index)];
    row.message = messages.at(index);
    if (row.view) {
        row.view->setMessage(row.message);
        measure(index);
    } else {
        row.height = estimate(row.message);
        row.measuredWidth = 0;
    }
    recomputeTops(index);
    followOrKeep(keep);
}

void ChatTranscript::followOrKeep(const std::optional<Anchor>& keep) {
    const QList<TolmChatMessage>& messages = m_store.messages();
    const std::optional<QString> lastID =
        messages.isEmpty() ? std::nullopt : std::optional<QString>(messages.last().id);
    const std::optional<QString> lastText =
        messages.isEmpty() ? std::nullopt : std::optional<QString>(messages.last().content.text);
    const bool idChanged = lastID != m_lastID;
    const bool textChanged =
        lastText.has_value() != m_lastText.has_value() || (lastText && !sameText(*lastText, *m_lastText));
    m_lastID = lastID;
    m_lastText = lastText;
    const bool following = m_state.get(ChatPageState::Flag::followingReply);
    if (following && (idChanged || (textChanged && m_store.sending()))) {
        scrollToTail();
    } else {
        layoutContent(keep);
    }
}

void ChatTranscript::syncHistory() {
    m_loadEarlierRow->setVisible(m_store.hasOlder());
    m_loadEarlier->setEnabled(!m_store.loadingMessages());
    m_progress->setVisible(m_store.loadingMessages());
    layoutContent(anchor());
}

void ChatTranscript::syncReply() {
    m_activityText->setText(m_store.activity());
    if (m_activity->isVisibleTo(viewport()) != m_store.sending()) {
        m_activity->setVisible(m_store.sending());
        layoutContent(anchor());
    }
}

void ChatTranscript::syncFollow() {
    const bool following = m_state.get(ChatPageState::Flag::followingReply);
    const QString help = following ? tr("Pause automatic scrolling") : tr("Follow reply");
    m_follow->setSymbol(following ? QStringLiteral("pause") : QStringLiteral("arrow.down"));
    m_follow->setToolTip(help);
    m_follow->setAccessibleName(help);
}

void ChatTranscript::measure(qsizetype index) {
    Row& row = m_rows[size_t(index)];
    const int width = contentWidth();
    if (!row.view) {
        row.view = new TolmChatMessageView(row.message, m_taskCards, viewport());
        m_rowStates.restore(row.message.id, *row.view);
        row.view->installEventFilter(this);
        m_live.push_back(index);
    }
    const int height =
        row.view->hasHeightForWidth() ? row.view->heightForWidth(width) : row.view->sizeHint().height();
    row.height = std::max(height, 1);
    row.measuredWidth = width;
    ++m_measurements;
}

void ChatTranscript::layoutContent(std::optional<Anchor> keep, bool toEnd) {
    if (m_laying) {
        return;
    }
    m_laying = true;
    const int width = contentWidth();
    const int left = columnLeft(width);
    const int visible = std::max(1, viewport()->height());

    int top = rowSpacing;
    for (QWidget* part : {m_loadEarlierRow, m_progress}) {
        if (!part->isHidden()) {
            top += part->sizeHint().height() + rowSpacing;
        }
    }
    if (top != m_messagesTop) {
        m_messagesTop = top;
    }

    auto rowsBottom = [this] {
        return m_rows.empty() ? m_messagesTop
                              : rowTop(qsizetype(m_rows.size()) - 1) + m_rows.back().height + rowSpacing;
    };
    auto contentHeight = [&] {
        int bottom = rowsBottom();
        if (!m_activity->isHidden()) {
            bottom += m_activity->sizeHint().height() + rowSpacing;
        }
        return bottom + tailHeight + rowSpacing;
    };
    auto anchored = [&] {
        if (toEnd) {
            return std::max(0, contentHeight() - visible);
        }
        if (keep && keep->index < m_rows.size() && m_rows[keep->index].message.id == keep->id) {
            return std::max(0, rowTop(qsizetype(keep->index)) - keep->offset);
        }
        if (keep) {
            for (size_t index = 0; index < m_rows.size(); ++index) {
                if (m_rows[index].message.id == keep->id) {
                    return std::max(0, rowTop(qsizetype(index)) - keep->offset);
                }
            }
        }
        return scrollPosition();
    };

    int position = anchored();
    // Rows are made for the size the transcript is shown at, not before.
    for (int pass = 0; m_shown && pass < 8; ++pass) {
        const int from = position - visible / 2 - m_messagesTop;
        const int to = position + visible + visible / 2 - m_messagesTop;
        auto first = std::upper_bound(m_tops.begin(), m_tops.end(), from);
        size_t index = first == m_tops.begin() ? 0 : size_t(first - m_tops.begin()) - 1;
        qsizetype changedFrom = -1;
        for (; index < m_rows.size() && m_tops[index] < to; ++index) {
            Row& row = m_rows[index];
            if (row.view && row.measuredWidth == width) {
                continue;
            }
            const int before = row.height;
            measure(qsizetype(index));
            if (row.height != before && changedFrom < 0) {
                changedFrom = qsizetype(index);
            }
        }
        if (changedFrom < 0) {
            break;
        }
        recomputeTops(changedFrom);
        position = anchored();
    }

    m_contentHeight = contentHeight();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(visible);
    bar->setRange(0, std::max(0, m_contentHeight - visible));
    bar->setValue(std::clamp(position, 0, bar->maximum()));
    position = bar->value();

    int y = rowSpacing;
    for (QWidget* part : {m_loadEarlierRow, m_progress}) {
        if (!part->isHidden()) {
            const int height = part->sizeHint().height();
            part->setGeometry(left, y - position, width, height);
            y += height + rowSpacing;
        }
    }
    if (!m_activity->isHidden()) {
        m_activity->setGeometry(left, rowsBottom() - position, width, m_activity->sizeHint().height());
    }
    placeRows(position);
    releaseDistantRows(position);
    m_laying = false;
}

void ChatTranscript::placeRows(int position) {
    const int width = contentWidth();
    const int left = columnLeft(width);
    for (qsizetype index : m_live) {
        const Row& row = m_rows[size_t(index)];
        const QRect place(left, rowTop(index) - position, width, row.height);
        if (row.view->size() == place.size()) {
            row.view->move(place.topLeft());
        } else {
            row.view->setGeometry(place);
        }
        if (row.view->isHidden()) {
            row.view->show();
        }
    }
}

void ChatTranscript::releaseDistantRows(int position) {
    const int visible = std::max(1, viewport()->height());
    const int from = position - 3 * visible;
    const int to = position + 4 * visible;
    bool released = false;
    for (qsizetype index : m_live) {
        Row& row = m_rows[size_t(index)];
        if (rowTop(index) + row.height < from || rowTop(index) > to) {
            // The measured height stays; the row is made again when it comes back into view.
            m_rowStates.keep(row.message.id, *row.view);
            delete row.view.data();
            row.view = nullptr;
            released = true;
        }
    }
    if (released) {
        std::erase_if(m_live, [this](qsizetype index) { return !m_rows[size_t(index)].view; });
    }
}

void ChatTranscript::scrollToTail() {
    ++m_tailScrolls;
    // The rows at the end are measured first, so the end the scroll goes to is where it stays.
    const int width = contentWidth();
    const int visible = std::max(1, viewport()->height());
    int filled = 0;
    qsizetype changedFrom = -1;
    for (qsizetype index = rowCount() - 1; index >= 0 && filled < visible * 3 / 2; --index) {
        Row& row = m_rows[size_t(index)];
        if (!row.view || row.measuredWidth != width) {
            const int before = row.height;
            measure(index);
            if (row.height != before) {
                changedFrom = index;
            }
        }
        filled += row.height + rowSpacing;
    }
    if (changedFrom >= 0) {
        recomputeTops(changedFrom);
    }
    layoutContent(std::nullopt, true);
}

void ChatTranscript::resizeEvent(QResizeEvent* event) {
    const std::optional<Anchor> keep = anchor();
    const bool wasAtEnd = atEnd();
    QAbstractScrollArea::resizeEvent(event);
    layoutContent(keep, wasAtEnd && m_state.get(ChatPageState::Flag::followingReply));
}

void ChatTranscript::scrollContentsBy(int, int) {
    if (!m_laying) {
        layoutContent(anchor());
    }
}

bool ChatTranscript::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && !m_laying) {
        for (qsizetype index : m_live) {
            Row& row = m_rows[size_t(index)];
            if (row.view == watched) {
                const int before = row.height;
                const std::optional<Anchor> keep = anchor();
                measure(index);
                if (row.height != before) {
                    recomputeTops(index);
                    const bool pinned = m_state.get(ChatPageState::Flag::followingReply) &&
                                        m_store.sending() && index == rowCount() - 1;
                    layoutContent(keep, pinned);
                }
                break;
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ChatTranscript::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        scrollToTail();
    }
}

} // namespace tolm
