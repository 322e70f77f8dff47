#pragma once

#include "TolmCore/TolmChatMessage.h"
#include "TolmMac/UI/Chat/ChatRowViewStates.h"
#include "TolmMac/UI/Chat/TolmChatMessageView.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <optional>
#include <vector>

namespace tolm {

class ChatIconButton;
class ChatPageState;
class ChatPageStore;
class ChatTextButton;
class ThemedLabel;

// The open chat's messages, oldest first, with "Load earlier messages" above them and the running reply's
// activity line below. Rows are made only when they come near the visible area, each measured once per width
// and again only when its message changes, so a streamed delta lays out the one row it grows; a reply too
// long to lay out at once is cut into parts when it first comes near, and only the parts near the view are
// made. While the user follows the reply, it keeps itself scrolled to its end as messages and reply text
// arrive. A screen reader is given the rows that have no view as their text, so that every message can be
// read, and the parts of a cut reply are named as parts of one reply.
class ChatTranscript final : public QAbstractScrollArea {
    Q_OBJECT

public:
    ChatTranscript(ChatPageStore& store, ChatPageState& state,
                   TolmChatMessageView::TaskCardFactory taskCards = nullptr, QWidget* parent = nullptr);

    static constexpr int maximumContentWidth = 740;
    static constexpr int sidePadding = 36;
    static constexpr int rowSpacing = 28;

    // The message views made so far, in message order; rows far from view have none. A long reply's parts are
    // rows of their own.
    QList<TolmChatMessageView*> liveRows() const;
    TolmChatMessageView* rowView(qsizetype index) const;
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    // The text a row shows, what it is a part of ("Reply, part 2 of 5", or nothing for a whole message), and
    // where it lies in the viewport, made or not.
    QString rowText(qsizetype index) const;
    QString rowPartName(qsizetype index) const;
    QRect rowGeometry(qsizetype index) const;
    // What a row is known by while rows come and go around it.
    QString rowKeyAt(qsizetype index) const { return rowKey(m_rows[size_t(index)]); }
    // The content height and the scroll position.
    int contentHeight() const { return m_contentHeight; }
    int scrollPosition() const;
    bool atEnd() const;
    // How many scrolls to the end were made, and how many rows were measured, since the transcript was made.
    int tailScrolls() const { return m_tailScrolls; }
    int measurements() const { return m_measurements; }

    QWidget* loadEarlierButton() const;
    QWidget* progressRow() const { return m_progress; }
    QWidget* activityRow() const { return m_activity; }
    ChatIconButton* followButton() const { return m_follow; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        TolmChatMessage message;
        TolmChatMessageView::TextPart part;
        // Whether the message was looked at for cutting into parts: it is when it first comes near the view.
        bool cut = false;
        // The space below: between two parts of a reply as between its blocks, else between rows.
        int gapAfter = rowSpacing;
        // The measured height at `measuredWidth`, or an estimate when `measuredWidth` is 0.
        int height = 0;
        int measuredWidth = 0;
        QPointer<TolmChatMessageView> view;
    };

    void syncMessages();
    void syncMessage(const QString& id);
    void syncHistory();
    void syncReply();
    void syncFollow();
    void adoptMessages(const QList<TolmChatMessage>& messages);
    // Where the rows of the message whose first row is at `first` end.
    size_t messageEnd(size_t first) const;
    // What the states of a row's views are kept under.
    static QString rowKey(const Row& row);
    // The rows of a message looked at for cutting: its parts, or the whole message.
    std::vector<Row> rowsOf(const TolmChatMessage& message) const;
    // Cuts the message at `index` into parts when it is a reply too long to lay out at once; how many rows it
    // has now.
    qsizetype cutRow(size_t index);
    // Replaces the `count` rows of one message from `first` with those of its new state, keeping the views of
    // parts that stay and measuring them again.
    void renew(size_t first, size_t count, const TolmChatMessage& message);
    int estimate(const TolmChatMessage& message, const TolmChatMessageView::TextPart& part) const;
    int contentWidth() const;
    int columnLeft(int columnWidth) const;
    int rowTop(qsizetype index) const { return m_messagesTop + m_tops[size_t(index)]; }
    void recomputeTops(qsizetype from);
    // Places the fixed parts, sizes the scroll range and makes and places the rows near the visible area,
    // keeping what the user sees in place when rows above it change height.
    struct Anchor {
        QString id;
        qsizetype from = 0;
        int offset = 0;
        // Where the row was; looked up by id only when rows moved.
        size_t index = 0;
    };
    std::optional<Anchor> anchor() const;
    // Scrolls to the end while the user follows a reply that grew or a new message, else keeps the view.
    void followOrKeep(const std::optional<Anchor>& keep);
    void layoutContent(std::optional<Anchor> keep, bool toEnd = false);
    void measure(qsizetype index);
    void placeRows(int position);
    void releaseDistantRows(int position);
    // Keeps Tab going through the made rows in the order of the chat, after "Load earlier messages", and
    // names each made part of a cut reply.
    void orderAndNameMadeRows();
    void rebuildLive();
    void scrollToTail();
    // Scrolls a widget of a row that took focus from the keyboard into view, so the rows after it are made
    // and Tab goes on to them.
    void reveal(QWidget* focused);

    ChatPageStore& m_store;
    ChatPageState& m_state;
    TolmChatMessageView::TaskCardFactory m_taskCards;
    // What the user did to rows that were let go, given back when they are made again.
    ChatRowViewStates m_rowStates;

    std::vector<Row> m_rows;
    // Each row's top below the first row's top.
    std::vector<int> m_tops;
    int m_messagesTop = 0;
    int m_contentHeight = 0;
    // Indexes of the rows that have a view.
    std::vector<qsizetype> m_live;
    bool m_laying = false;

    ChatTextButton* m_loadEarlier;
    QWidget* m_loadEarlierRow;
    QWidget* m_progress;
    QWidget* m_activity;
    ThemedLabel* m_activityText;
    ChatIconButton* m_follow;

    std::optional<QString> m_lastID;
    std::optional<QString> m_lastText;
    bool m_shown = false;
    int m_tailScrolls = 0;
    int m_measurements = 0;
};

} // namespace tolm
