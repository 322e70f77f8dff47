#pragma once

#include <QWidget>

namespace tolm {

class ChatControlButton;
class ChatPageHost;
class ChatPageState;
class ChatPageStore;
class ElidedLabel;

// The chat page's header row: the chat controls (history toggle, and while the history is hidden New chat and
// Search chats), the open chat's title, and the given trailing controls at the right end.
class ChatHeader final : public QWidget {
    Q_OBJECT

public:
    ChatHeader(ChatPageStore& store, ChatPageState& state, ChatPageHost& host, QWidget* trailing,
               QWidget* parent = nullptr);

    static constexpr int height = 52;

    // Whether the page shows its welcome; the title is hidden then.
    void setEmpty(bool empty);

    ChatControlButton* historyToggle() const { return m_toggle; }
    ChatControlButton* newChatButton() const { return m_newChat; }
    ChatControlButton* searchButton() const { return m_search; }
    ElidedLabel* title() const { return m_title; }
    QWidget* controlGroup() const { return m_group; }

private:
    void render();

    ChatPageStore& m_store;
    ChatPageState& m_state;
    bool m_empty = true;
    QWidget* m_group;
    ChatControlButton* m_toggle;
    QWidget* m_rule;
    ChatControlButton* m_newChat;
    ChatControlButton* m_search;
    ElidedLabel* m_title;
};

} // namespace tolm
