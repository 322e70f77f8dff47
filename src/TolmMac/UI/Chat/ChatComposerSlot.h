#pragma once

#include <QWidget>

namespace tolm {

class ChatPageState;
class ChatPageStore;
class ChatTextButton;
class FollowUpBar;
class ThemedLabel;

// The place of the chat composer: the open chat's failure with a retry, and a plain text field whose text is
// the store's draft, with a send button. Sending turns following the reply back on.
class ChatComposerSlot final : public QWidget {
    Q_OBJECT

public:
    ChatComposerSlot(ChatPageStore& store, ChatPageState& state, QWidget* parent = nullptr);

    FollowUpBar* bar() const { return m_bar; }
    ThemedLabel* errorLabel() const { return m_error; }
    ChatTextButton* retryButton() const { return m_retry; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

    ChatPageStore& m_store;
    ChatPageState& m_state;
    ThemedLabel* m_error;
    ChatTextButton* m_retry;
    FollowUpBar* m_bar;
};

} // namespace tolm
