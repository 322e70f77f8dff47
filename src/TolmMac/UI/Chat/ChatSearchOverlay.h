#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tolm {

class ActivitySpinner;
class ChatSearchHost;
class ChatSearchRow;
class ChatSearchState;
class ChatSearchStore;
class StyledButton;
class Timer;
class TimerFactory;

// The panel over the main window that searches all chats: a search field, the recent or found chats with
// paging, the quick actions "New chat" and "Settings", driven by the arrow keys, Return and Escape. It covers
// its parent with a dimmed backdrop; a click on the backdrop closes it.
class ChatSearchOverlay final : public QWidget {
    Q_OBJECT

public:
    ChatSearchOverlay(ChatSearchStore& store, ChatSearchHost& host, TimerFactory& timers,
                      QWidget* parent = nullptr);
    ~ChatSearchOverlay() override;

    ChatSearchState& state() const { return *m_state; }
    QWidget* panel() const { return m_panel; }
    QLineEdit* field() const { return m_field; }
    // The result rows in list order.
    const QList<ChatSearchRow*>& resultRows() const { return m_rows; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();
    void rebuildRows();
    void showSelection();
    void orderTabs();
    bool handleKey(QKeyEvent* event);
    void close();

    ChatSearchHost& m_host;
    TimerFactory& m_timers;
    std::unique_ptr<ChatSearchState> m_state;
    std::unique_ptr<Timer> m_focusWait;
    bool m_started = false;

    QWidget* m_panel = nullptr;
    QLineEdit* m_field = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    QWidget* m_close = nullptr;
    QScrollArea* m_list = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_section = nullptr;
    QLabel* m_message = nullptr;
    StyledButton* m_tryAgain = nullptr;
    StyledButton* m_showMore = nullptr;
    ChatSearchRow* m_newChat = nullptr;
    ChatSearchRow* m_settings = nullptr;
    QLabel* m_footer = nullptr;
    QList<ChatSearchRow*> m_rows;
    QStringList m_rowsShown;
};

} // namespace tolm
