/*
 * Shows the chat as a scrolling column of rows, with widgets kept only for rows near the view.
 * Heights start as estimates and become measured ones once a row's widget exists. Store signals
 * update the rows first, then either scroll to the end or lay out again around an anchor row, so
 * that what is being read stays in place. m_tops follows from the heights and gaps, and m_live
 * holds the indexes of rows with a widget, so both must be renewed whenever rows are inserted or
 * removed.
 */
#include "TolmMac/UI/Chat/ChatTranscript.h"

#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Chat/ChatFocusChain.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Chat/ChatPageState.h"
#include "TolmMac/UI/Chat/ChatPageStore.h"
#include "TolmMac/UI/Chat/ChatReplyPieces.h"
#include "TolmMac/UI/Chat/ChatTextButton.h"
#include "TolmMac/UI/Chat/ChatTranscriptAccessible.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/ThinScrollBars.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace tolm {

namespace {

// Height of the strip that contentHeight adds below the last row or the activity line.
constexpr int tailHeight = 1;

bool sameText(const QString& a, const QString& b) {
    // Strings that share one buffer are equal without reading a character, which is the common
    // case for a message that did not change.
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
    // Differing pointers prove nothing, since equal content may sit in separate buffers; the full
    // comparison then decides.
    return shared || a == b;
}

// The factory is installed for the whole application and is asked about other objects too.
// Returning null leaves those to Qt's other factories. The viewport is a plain QWidget, so it is
// recognised by being its transcript's viewport, not by its class name alone.
QAccessibleInterface* viewportAccessible(const QString& className, QObject* object) {
    auto* transcript = object != nullptr ? qobject_cast<ChatTranscript*>(object->parent()) : nullptr;
    if (className == QLatin1String("QWidget") && transcript && transcript->viewport() == object) {
        return new ChatTranscriptAccessible(static_cast<QWidget*>(object), transcript);
    }
    return nullptr;
}

// The holder owns the child through its layout but has no parent itself, so the caller must give
// it one.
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
    // A static initialiser runs once per process, so several transcripts do not install the
    // factory several times.
    static const bool accessible = [] {
        QAccessible::installFactory(viewportAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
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
            [this] { runDetached(this, [this] { return m_store.refreshMessages(true); }); });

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
    // The lambda keeps the last selected id as its own state, so a signal that leaves the id alone
    // does not move the view.
    connect(&m_store, &ChatPageStore::selectionChanged, this, [this, id = m_store.selectedID()]() mutable {
        if (m_store.selectedID() != id) {
            id = m_store.selectedID();
            scrollToTail();
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus that a click gives, or that comes back with the window, is left where it is.
        if (old && now && QGuiApplication::mouseButtons() == Qt::NoButton && viewport()->isAncestorOf(now)) {
            reveal(now);
        }
    });
    connect(&m_state, &ChatPageState::changed, this, [this](ChatPageState::Flag flag) {
        if (flag == ChatPageState::Flag::followingReply) {
            syncFollow();
        }
    });

    adoptMessages(m_store.messages());
    // Remembers the end of the list as already seen, so the first later signal does not take an
    // old last message for a new one.
    if (!m_rows.empty()) {
        m_lastID = m_rows.back().message.id;
        m_lastText = m_rows.back().message.content.text;
    }
    // Sets the state that syncHistory and syncReply maintain from here on; a single layout below
    // then covers all of it.
    m_loadEarlierRow->setVisible(m_store.hasOlder());
    m_loadEarlier->setEnabled(!m_store.loadingMessages());
    m_progress->setVisible(m_store.loadingMessages());
    m_activity->setVisible(m_store.sending());
    m_activityText->setText(m_store.activity());
    syncFollow();
    layoutContent(std::nullopt);
}

QList<TolmChatMessageView*> ChatTranscript::liveRows() const {
    // m_live is in the order in which widgets were made, as measure appends to it, so a copy is
    // sorted into row order.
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

QString ChatTranscript::rowText(qsizetype index) const {
    const Row& row = m_rows[size_t(index)];
    if (TolmChatMessageView::isUser(row.message)) {
        return row.message.content.text;
    }
    const QString text = row.message.content.displayText();
    // A negative end means up to the end of the text. A part from 3000 to 6000 takes 3000
    // characters starting at 3000. The offsets count in the display text, not in the raw text.
    return row.part.to < 0 ? text.mid(row.part.from) : text.mid(row.part.from, row.part.to - row.part.from);
}

QRect ChatTranscript::rowGeometry(qsizetype index) const {
    const int width = contentWidth();
    return {columnLeft(width), rowTop(index) - scrollPosition(), width, m_rows[size_t(index)].height};
}

// Goes back to the message's first row and counts its parts from there. For a reply in rows 5 to
// 7, index 6 gives "Reply, part 2 of 3"; a message in a single row gets an empty name.
QString ChatTranscript::rowPartName(qsizetype index) const {
    size_t first = size_t(index);
    while (first > 0 && m_rows[first].part.from > 0) {
        --first;
    }
    const size_t parts = messageEnd(first) - first;
    return parts < 2 ? QString() : tr("Reply, part %1 of %2").arg(size_t(index) - first + 1).arg(parts);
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

// At a content width of 640 a line is taken as 80 characters. A text of 1000 characters with 3
// breaks then counts 12 + 3 + 1 = 16 lines, which is 376 for a user message and 424 for an uncut
// reply, both without attachments.
int ChatTranscript::estimate(const TolmChatMessage& message,
                             const TolmChatMessageView::TextPart& part) const {
    const QString& text = message.content.text;
    // Part offsets come from the display text while the raw text is read here, so they are limited
    // to its size.
    const qsizetype from = std::min(part.from, text.size());
    const qsizetype length = (part.to < 0 ? text.size() : std::min(part.to, text.size())) - from;
    // Line breaks are counted in a sample only, so a long history is estimated without reading it all.
    const qsizetype sample = std::min<qsizetype>(length, 2048);
    // Breaks found in the sample are scaled to the whole length: 10 in the first 2048 of 4096
    // characters count as 20.
    const qsizetype breaks =
        sample == 0 ? 0 : QStringView(text).mid(from, sample).count(u'\n') * length / sample;
    const int perLine = std::max(20, contentWidth() / 8);
    const int lines = int(length / perLine + breaks) + 1;
    const int attachments = message.content.attachments.isEmpty() || !part.last ? 0 : 90;
    if (TolmChatMessageView::isUser(message)) {
        return 24 + lines * 22 + attachments;
    }
    return (part.last ? 40 : 0) + lines * 24 + attachments;
}

// Tops are running sums relative to the first message: a row 100 high with a gap of 10 puts the
// next one at 110. Rows before the given index must already be right. Passing the first row whose
// height changed is enough, as its own top depends only on the rows above it.
void ChatTranscript::recomputeTops(qsizetype from) {
    m_tops.resize(m_rows.size());
    for (size_t index = size_t(std::max<qsizetype>(from, 0)); index < m_rows.size(); ++index) {
        m_tops[index] =
            index == 0 ? 0 : m_tops[index - 1] + m_rows[index - 1].height + m_rows[index - 1].gapAfter;
    }
}

// Expects the index of a message's first row and returns the one after its last. Requiring a start
// above 0 keeps two neighbouring messages with the same id apart.
size_t ChatTranscript::messageEnd(size_t first) const {
    size_t end = first + 1;
    while (end < m_rows.size() && m_rows[end].part.from > 0 &&
           m_rows[end].message.id == m_rows[first].message.id) {
        ++end;
    }
    return end;
}

// The first part uses the bare id, as an uncut message does, so state kept for a whole message is
// found again by its first part. Later parts add their start, as in "id#3000".
QString ChatTranscript::rowKey(const Row& row) {
    return row.part.from == 0 ? row.message.id
                              : row.message.id + QLatin1Char('#') + QString::number(row.part.from);
}

std::vector<ChatTranscript::Row> ChatTranscript::rowsOf(const TolmChatMessage& message) const {
    std::vector<Row> rows;
    // Only replies of at least two piece lengths are cut. If the cut yields a single piece, the
    // loop adds nothing and the message becomes one ordinary row below.
    if (!TolmChatMessageView::isUser(message) &&
        message.content.text.size() >= 2 * ChatReplyPieces::pieceLength) {
        const QList<ChatReplyPieces::Piece> pieces = ChatReplyPieces::cut(message.content.displayText());
        for (qsizetype index = 0; pieces.size() > 1 && index < pieces.size(); ++index) {
            const ChatReplyPieces::Piece& piece = pieces.at(index);
            const bool last = index == pieces.size() - 1;
            Row row;
            row.message = message;
            // The last part is left open at its end, so it reaches the end of the display text
            // whatever its length.
            row.part = {piece.from, last ? -1 : piece.to, last};
            row.cut = true;
            row.gapAfter = last ? rowSpacing : piece.gapAfter;
            row.height = estimate(message, row.part);
            rows.push_back(std::move(row));
        }
    }
    if (rows.empty()) {
        Row row;
        row.message = message;
        // Means that cutting has been considered, not that there are several parts; layoutContent
        // and scrollToTail then do not try this row again.
        row.cut = true;
        row.height = estimate(message, row.part);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns how many rows now stand in place of the one. With a single part the row keeps its widget
// and height. Otherwise the widget of the whole message is deleted, and the indexes of all later
// rows shift.
qsizetype ChatTranscript::cutRow(size_t index) {
    m_rows[index].cut = true;
    std::vector<Row> parts = rowsOf(m_rows[index].message);
    if (parts.size() < 2) {
        return 1;
    }
    delete m_rows[index].view.data();
    m_rows.erase(m_rows.begin() + qsizetype(index));
    m_rows.insert(m_rows.begin() + qsizetype(index), std::make_move_iterator(parts.begin()),
                  std::make_move_iterator(parts.end()));
    rebuildLive();
    recomputeTops(qsizetype(index));
    return qsizetype(parts.size());
}

// Replaces the rows of one message and hands existing widgets to new rows with the same text
// start. When a reply grows at its end, the earlier parts usually keep their widgets and
// measurements untouched, and only the tail is set and measured again.
void ChatTranscript::renew(size_t first, size_t count, const TolmChatMessage& message) {
    const auto begin = m_rows.begin() + qsizetype(first);
    std::vector<Row> old(std::make_move_iterator(begin), std::make_move_iterator(begin + qsizetype(count)));
    m_rows.erase(begin, begin + qsizetype(count));
    std::vector<Row> fresh;
    // A message that was cut or has a widget has been near the view, so it is divided properly at
    // once.
    const bool seen =
        old.front().cut || std::any_of(old.begin(), old.end(), [](const Row& row) { return row.view; });
    if (seen) {
        fresh = rowsOf(message);
    } else {
        // Never near the view: it stays one estimated row until it comes near.
        Row row;
        row.message = message;
        row.height = estimate(message, row.part);
        fresh.push_back(std::move(row));
    }
    QSet<QString> keys;
    for (Row& row : fresh) {
        keys.insert(rowKey(row));
        for (Row& before : old) {
            if (before.view && before.part.from == row.part.from) {
                row.view = std::exchange(before.view, nullptr);
                row.height = before.height;
                row.measuredWidth = before.measuredWidth;
                // A part before the last shows its text alone: when that stayed, so does the part.
                const qsizetype length = row.part.to - row.part.from;
                const bool sameText = !row.part.last && before.part == row.part &&
                                      QStringView(before.message.content.text).mid(row.part.from, length) ==
                                          QStringView(message.content.text).mid(row.part.from, length);
                if (!sameText && (!unchanged(before.message, message) || !(before.part == row.part))) {
                    row.view->setMessage(message, row.part);
                    // No layout width is 0, so this marks the row for the measuring loop below,
                    // which runs once the row has its final index.
                    row.measuredWidth = 0;
                }
                break;
            }
        }
    }
    for (Row& gone : old) {
        // Saved state goes only when no new row has the same key. A widget that was handed over
        // left a null pointer behind, and deleting null does nothing.
        if (!keys.contains(rowKey(gone))) {
            m_rowStates.forget(rowKey(gone));
        }
        delete gone.view.data();
    }
    const size_t added = fresh.size();
    m_rows.insert(m_rows.begin() + qsizetype(first), std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
    rebuildLive();
    for (size_t index = first; index < first + added; ++index) {
        if (m_rows[index].view && m_rows[index].measuredWidth == 0) {
            measure(qsizetype(index));
        }
    }
    recomputeTops(qsizetype(first));
}

// Matches messages to existing rows by id and moves those rows over with their widgets, so loading
// older messages or reordering does not rebuild what is shown. New messages get one estimated row
// without a widget.
void ChatTranscript::adoptMessages(const QList<TolmChatMessage>& messages) {
    // The rows of each message shown so far, by its id.
    QHash<QString, std::pair<size_t, size_t>> previous;
    previous.reserve(qsizetype(m_rows.size()));
    for (size_t first = 0; first < m_rows.size();) {
        const size_t end = messageEnd(first);
        previous.insert(m_rows[first].message.id, {first, end});
        first = end;
    }
    std::vector<bool> taken(m_rows.size(), false);
    std::vector<Row> rows;
    rows.reserve(size_t(messages.size()));
    // The messages that changed, by where their rows start in `rows`; renewed once all rows are in place.
    std::vector<std::pair<size_t, qsizetype>> changed;
    for (qsizetype index = 0; index < messages.size(); ++index) {
        const TolmChatMessage& message = messages.at(index);
        const auto found = previous.constFind(message.id);
        // An id occurring twice in the new list gets the old rows once; its second message starts
        // with a fresh row.
        if (found != previous.constEnd() && !taken[found->first]) {
            const auto [first, end] = *found;
            // Compared before the rows are moved out below, while the old message can still be
            // read.
            if (!unchanged(m_rows[first].message, message)) {
                changed.emplace_back(rows.size(), index);
            }
            for (size_t at = first; at < end; ++at) {
                taken[at] = true;
                rows.push_back(std::move(m_rows[at]));
            }
        } else {
            Row row;
            row.message = message;
            row.height = estimate(message, row.part);
            rows.push_back(std::move(row));
        }
    }
    // Rows not taken over belong to messages that are gone, so their saved state and widgets go
    // too.
    for (size_t index = 0; index < m_rows.size(); ++index) {
        if (!taken[index]) {
            m_rowStates.forget(rowKey(m_rows[index]));
            delete m_rows[index].view.data();
        }
    }
    m_rows = std::move(rows);
    rebuildLive();
    recomputeTops(0);
    // From the last, so the rows of the ones before stay where they are.
    for (auto change = changed.rbegin(); change != changed.rend(); ++change) {
        const size_t first = change->first;
        renew(first, messageEnd(first) - first, messages.at(change->second));
    }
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
    // Finds the row at the top of the view and how far its top is from there. With row 0 at 0, 100
    // high, and row 1 at 110, position 40 gives row 0 at offset -40. Position 105 lies in the gap,
    // so it gives row 1 at offset 5.
    const int position = scrollPosition() - m_messagesTop;
    // The first row whose bottom is below the top of the view.
    auto first = std::upper_bound(m_tops.begin(), m_tops.end(), position);
    size_t index = first == m_tops.begin() ? 0 : size_t(first - m_tops.begin()) - 1;
    if (m_tops[index] + m_rows[index].height < position && index + 1 < m_rows.size()) {
        ++index;
    }
    const Row& row = m_rows[index];
    return Anchor{row.message.id, row.part.from, rowTop(qsizetype(index)) - scrollPosition(), index};
}

void ChatTranscript::syncMessages() {
    // Must be taken before the rows change, as it is computed from the old tops and heights.
    const std::optional<Anchor> keep = anchor();
    adoptMessages(m_store.messages());
    followOrKeep(keep);
}

void ChatTranscript::syncMessage(const QString& id) {
    const QList<TolmChatMessage>& messages = m_store.messages();
    // The message that changed is nearly always the newest, so it is looked for from the end.
    qsizetype found = messages.size() - 1;
    while (found >= 0 && messages.at(found).id != id) {
        --found;
    }
    qsizetype last = rowCount() - 1;
    while (last >= 0 && m_rows[size_t(last)].message.id != id) {
        --last;
    }
    // An id unknown to the list or to the rows means they are out of step, so everything is
    // matched again.
    if (found < 0 || last < 0) {
        syncMessages();
        return;
    }
    // The search found the message's last row; from here it goes back to the part that starts at
    // 0.
    size_t first = size_t(last);
    while (m_rows[first].part.from > 0 && first > 0) {
        --first;
    }
    const std::optional<Anchor> keep = anchor();
    renew(first, size_t(last) + 1 - first, messages.at(found));
    followOrKeep(keep);
}

// Jumps to the end only while following, and then for a new last message or for text growing
// during a reply. Older messages added above leave the last id alone, so the view keeps its place.
void ChatTranscript::followOrKeep(const std::optional<Anchor>& keep) {
    const QList<TolmChatMessage>& messages = m_store.messages();
    const std::optional<QString> lastID =
        messages.isEmpty() ? std::nullopt : std::optional<QString>(messages.last().id);
    const std::optional<QString> lastText =
        messages.isEmpty() ? std::nullopt : std::optional<QString>(messages.last().content.text);
    const bool idChanged = lastID != m_lastID;
    const bool textChanged =
        lastText.has_value() != m_lastText.has_value() || (lastText && !sameText(*lastText, *m_lastText));
    // Updated even when not following, so a change that was passed over does not cause a jump at
    // some later signal.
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
    // The anchor still uses the old m_messagesTop; the layout then accounts for the rows just
    // shown or hidden above, and the messages do not move.
    layoutContent(anchor());
}

void ChatTranscript::syncReply() {
    m_activityText->setText(m_store.activity());
    // Asks whether the line would show if the viewport did, so the answer is right while the
    // transcript is hidden. A changed text alone needs no new layout here.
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

// Makes the row's widget if it has none and stores its height for the current width. It leaves
// m_tops alone, so the caller must recompute the tops if the height changed. Saved state is
// restored before the height is asked for, so the height includes its effect.
void ChatTranscript::measure(qsizetype index) {
    Row& row = m_rows[size_t(index)];
    const int width = contentWidth();
    if (!row.view) {
        row.view = new TolmChatMessageView(row.message, m_taskCards, viewport(), row.part);
        m_rowStates.restore(rowKey(row), *row.view);
        row.view->installEventFilter(this);
        m_live.push_back(index);
    }
    const int height =
        row.view->hasHeightForWidth() ? row.view->heightForWidth(width) : row.view->sizeHint().height();
    row.height = std::max(height, 1);
    row.measuredWidth = width;
    ++m_measurements;
}

// Settles heights and scroll position together, then places the widgets. The position comes from
// the end, from the anchor or from the current scroll value, in that order of preference.
void ChatTranscript::layoutContent(std::optional<Anchor> keep, bool toEnd) {
    // Setting the scroll bar below calls scrollContentsBy, and placing widgets can raise layout
    // requests; the flag keeps both from starting a layout inside this one.
    if (m_laying) {
        return;
    }
    m_laying = true;
    const int width = contentWidth();
    const int left = columnLeft(width);
    const int visible = std::max(1, viewport()->height());

    int top = rowSpacing;
    for (QWidget* part : {m_loadEarlierRow, m_progress}) {
        // isHidden reports the part's own flag, whereas isVisible would be false for every part
        // until the transcript itself is shown.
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
        const auto kept = [&](size_t index) {
            return m_rows[index].message.id == keep->id && m_rows[index].part.from == keep->from;
        };
        // The usual case, where the anchor row kept its index, avoids the search through all rows
        // below. An offset of -40 for a row now at 500 gives position 540.
        if (keep && keep->index < m_rows.size() && kept(keep->index)) {
            return std::max(0, rowTop(qsizetype(keep->index)) - keep->offset);
        }
        if (keep) {
            // Where the row went, or where its message's rows start when the message was cut anew.
            std::optional<size_t> message;
            for (size_t index = 0; index < m_rows.size(); ++index) {
                if (kept(index)) {
                    return std::max(0, rowTop(qsizetype(index)) - keep->offset);
                }
                if (!message && m_rows[index].message.id == keep->id) {
                    message = index;
                }
            }
            if (message) {
                return std::max(0, rowTop(qsizetype(*message)) - keep->offset);
            }
        }
        return scrollPosition();
    };

    int position = anchored();
    // The rows near the view: a little above and below it, so a small scroll finds them made.
    const auto reach = [&](int at) {
        // With a view 800 high at position 2000 and messages starting at 20, this covers 1780 to
        // 2980 in the scale of m_tops.
        const int from = at - visible / 4 - m_messagesTop;
        const int to = at + visible + visible / 4 - m_messagesTop;
        auto first = std::upper_bound(m_tops.begin(), m_tops.end(), from);
        const size_t begin = first == m_tops.begin() ? 0 : size_t(first - m_tops.begin()) - 1;
        size_t end = begin;
        while (end < m_rows.size() && m_tops[end] < to) {
            ++end;
        }
        return std::pair(begin, end);
    };
    // Rows are made for the size the transcript is shown at, not before.
    for (int pass = 0; m_shown && pass < 8; ++pass) {
        // A long reply in reach is cut into parts first, so only the parts in reach are made.
        for (;;) {
            // Looked up again after each cut, since a cut replaces one estimate with several and
            // moves the rows below. Each cut marks its row, so the loop ends.
            const auto [begin, end] = reach(position);
            size_t uncut = begin;
            while (uncut < end && m_rows[uncut].cut) {
                ++uncut;
            }
            if (uncut == end) {
                break;
            }
            cutRow(uncut);
            position = anchored();
        }
        const auto [begin, end] = reach(position);
        // The tops stay as they were while this pass measures, and are then renewed from the first
        // changed row. Real heights can bring other rows into reach, hence another pass; a pass
        // that changes no height ends the loop, as does the limit of 8.
        qsizetype changedFrom = -1;
        for (size_t index = begin; index < end; ++index) {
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
    // The range is set before the value, because a scroll bar limits a value to its current range.
    // The value is then read back, so the widgets are placed by what the bar really holds.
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
    // Rows are placed first and distant ones released next, so the focus order and the part names
    // are set only for widgets that remain.
    placeRows(position);
    releaseDistantRows(position);
    orderAndNameMadeRows();
    m_laying = false;
}

void ChatTranscript::orderAndNameMadeRows() {
    QList<QWidget*> views;
    std::vector<qsizetype> live = m_live;
    // The focus chain needs the widgets from top to bottom, whatever order they were made in.
    std::sort(live.begin(), live.end());
    for (qsizetype index : live) {
        TolmChatMessageView* view = m_rows[size_t(index)].view;
        views.append(view);
        if (const QString name = rowPartName(index); view->accessibleName() != name) {
            view->setAccessibleName(name);
        }
    }
    ChatFocusChain::follow(m_loadEarlier, views);
}

void ChatTranscript::placeRows(int position) {
    const int width = contentWidth();
    const int left = columnLeft(width);
    for (qsizetype index : m_live) {
        const Row& row = m_rows[size_t(index)];
        const QRect place(left, rowTop(index) - position, width, row.height);
        // Plain scrolling only moves a widget; a resize would make it lay out its content again.
        if (row.view->size() == place.size()) {
            row.view->move(place.topLeft());
        } else {
            row.view->setGeometry(place);
        }
        // A child added to a parent already on screen stays hidden until it is shown explicitly.
        if (row.view->isHidden()) {
            row.view->show();
        }
    }
}

void ChatTranscript::releaseDistantRows(int position) {
    const int visible = std::max(1, viewport()->height());
    // Much wider than the quarter view within which layoutContent makes rows, so scrolling back
    // and forth does not keep deleting and remaking them. With a view 800 high at position 4000,
    // rows touching 1600 to 7200 keep their widgets.
    const int from = position - 3 * visible;
    const int to = position + 4 * visible;
    bool released = false;
    for (qsizetype index : m_live) {
        Row& row = m_rows[size_t(index)];
        if (rowTop(index) + row.height < from || rowTop(index) > to) {
            // The measured height stays; the row is made again when it comes back into view.
            m_rowStates.keep(rowKey(row), *row.view);
            delete row.view.data();
            row.view = nullptr;
            released = true;
        }
    }
    if (released) {
        // Entries of released rows are dropped after the loop, because removing them inside it
        // would disturb the iteration.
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
    // Works upward from the last row until a view and a quarter are filled with measured rows.
    for (qsizetype index = rowCount() - 1; index >= 0 && filled < visible + visible / 4; --index) {
        if (!m_rows[size_t(index)].cut) {
            // Its rows from here on were placed again as it was cut.
            index += cutRow(size_t(index)) - 1;
            changedFrom = -1;
        }
        Row& row = m_rows[size_t(index)];
        if (!row.view || row.measuredWidth != width) {
            const int before = row.height;
            measure(index);
            if (row.height != before) {
                // The walk goes upward, so the value left at the end is the topmost changed row,
                // from which all tops below are renewed.
                changedFrom = index;
            }
        }
        filled += row.height + row.gapAfter;
    }
    if (changedFrom >= 0) {
        recomputeTops(changedFrom);
    }
    layoutContent(std::nullopt, true);
}

// Scrolls no further than needed. A widget above the view, or taller than it, is aligned at its
// top, and one below is aligned at its bottom. QRect's bottom is inclusive: a widget from 780 to
// 819 in a view 800 high scrolls by 819 + 1 - 800 = 20.
void ChatTranscript::reveal(QWidget* focused) {
    const QRect place(focused->mapTo(viewport(), QPoint(0, 0)), focused->size());
    const int visible = viewport()->height();
    int position = scrollPosition();
    if (place.top() < 0 || place.height() > visible) {
        position += place.top();
    } else if (place.bottom() >= visible) {
        position += place.bottom() + 1 - visible;
    } else {
        return;
    }
    verticalScrollBar()->setValue(position);
}

void ChatTranscript::resizeEvent(QResizeEvent* event) {
    // Both are read before the new layout changes the heights and the scroll range. A transcript
    // that was at its end and follows the reply stays at the end.
    const std::optional<Anchor> keep = anchor();
    const bool wasAtEnd = atEnd();
    QAbstractScrollArea::resizeEvent(event);
    layoutContent(keep, wasAtEnd && m_state.get(ChatPageState::Flag::followingReply));
}

void ChatTranscript::scrollContentsBy(int, int) {
    if (!m_laying) {
        // The bar already has its new value, so the anchor describes where the user scrolled to,
        // and the layout makes the rows that came into reach there.
        layoutContent(anchor());
    }
}

bool ChatTranscript::eventFilter(QObject* watched, QEvent* event) {
    // A row's widget asks for layout when its content changes size. Requests raised during a
    // layout are ignored.
    if (event->type() == QEvent::LayoutRequest && !m_laying) {
        for (qsizetype index : m_live) {
            Row& row = m_rows[size_t(index)];
            if (row.view == watched) {
                const int before = row.height;
                // Taken before measuring, since the anchor depends on the row's old height.
                const std::optional<Anchor> keep = anchor();
                // The row has its widget, so measure adds nothing to m_live and the loop over it
                // stays valid.
                measure(index);
                if (row.height != before) {
                    recomputeTops(index);
                    // Only the last row of a running, followed reply keeps the view at the end;
                    // growth elsewhere keeps the anchor in place.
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
        // Set before scrolling, because layoutContent makes rows only once this is true. Later
        // shows skip the block and keep the reading position.
        m_shown = true;
        scrollToTail();
    }
}

} // namespace tolm
