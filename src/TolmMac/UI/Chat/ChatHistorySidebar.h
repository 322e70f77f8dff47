#pragma once

#include <QWidget>

class QScrollArea;

namespace tolm {

class ChatHistoryButton;
class ChatHistoryList;
class ChatHistoryListModel;
class ChatIconButton;
class ChatPageHost;
class ChatPageState;
class ChatPageStore;
class ChatTextButton;
class ThemedLabel;

// The chat page's history column: its title with the search button, "New chat", and under "Recents" the
// account's chats with their loading, failure, empty and paging states.
class ChatHistorySidebar final : public QWidget {
    Q_OBJECT

public:
    ChatHistorySidebar(ChatPageStore& store, ChatPageState& state, ChatPageHost& host,
                       QWidget* parent = nullptr);

    static constexpr int width = 244;

    ChatHistoryButton* newChatButton() const { return m_newChat; }
    // The chat rows in list order.
    ChatHistoryList* rows() const { return m_rows; }
    ChatHistoryListModel* rowModel() const { return m_rowModel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    ChatPageStore& m_store;
    ChatHistoryButton* m_newChat;
    ChatIconButton* m_refresh;
    QScrollArea* m_scroller;
    ChatHistoryListModel* m_rowModel;
    ChatHistoryList* m_rows;
    ThemedLabel* m_error;
    ChatTextButton* m_tryAgain;
    QWidget* m_loading;
    ThemedLabel* m_empty;
    ChatTextButton* m_showMore;
};

} // namespace tolm
