#pragma once

#include "TolmCore/Timer.h"
#include "TolmCore/TolmComputerTaskFeed.h"
#include "TolmCore/TolmComputerTaskReference.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace tolm {

class ActivitySpinner;
class ChatIconButton;
class ChatMessageBody;
class ChatTaskFeeds;
class ChatTextButton;
class Clock;
class SymbolView;
class ThemedLabel;
class TimerFactory;

// The card of a computer task a reply refers to: which assistant works on it and how it stands, the most
// recent thing worth showing, when it was last checked, and on request its recent activity. It fetches
// nothing itself: it shows the task's feed from the chat store and asks the store to refresh it.
class TolmComputerTaskView final : public QWidget {
    Q_OBJECT

public:
    TolmComputerTaskView(TolmComputerTaskReference reference, ChatTaskFeeds& feeds, const Clock& clock,
                         TimerFactory& timers, QWidget* parent = nullptr);
    ~TolmComputerTaskView() override;

    const TolmComputerTaskReference& reference() const { return m_reference; }
    bool expanded() const { return m_expanded; }
    // Opens or closes the recent activity, as the card's own control does.
    void setExpanded(bool expanded);

    // The status mark: a spinner while the task visibly works or its first check runs; else the check mark
    // for a completed task without an error, or the clock.
    static bool spins(const TolmComputerTaskFeed& feed);
    static QString markSymbol(const TolmComputerTaskFeed& feed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void renderLatest(const TolmComputerTaskFeed& feed);
    void renderActivity(const TolmComputerTaskSnapshot& snapshot);
    void renderCheckTime();
    void scheduleCheckTime();
    void toggleExpanded();

    TolmComputerTaskReference m_reference;
    QPointer<ChatTaskFeeds> m_feeds;
    const Clock& m_clock;
    TimerFactory& m_timers;
    bool m_expanded = false;
    std::optional<TolmComputerTaskFeed> m_shown;
    std::unique_ptr<Timer> m_checkTimeTick;

    ActivitySpinner* m_spinner;
    SymbolView* m_mark;
    ThemedLabel* m_status;
    ChatIconButton* m_refresh;
    ThemedLabel* m_error;
    ChatMessageBody* m_latest;
    ThemedLabel* m_waiting;
    QWidget* m_footer;
    QWidget* m_checked;
    ThemedLabel* m_checkedTime;
    ChatTextButton* m_expand;
    QWidget* m_activity;
    QVBoxLayout* m_activityColumn;
    ThemedLabel* m_truncated;
    // What the activity list was built from.
    std::optional<QList<TolmComputerTaskSnapshot::Item>> m_listed;
};

} // namespace tolm
