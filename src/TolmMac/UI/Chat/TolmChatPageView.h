#pragma once

#include "TolmCore/TimerFactory.h"
#include "TolmMac/UI/Chat/ChatPageModels.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tolm {

class ChatAttachmentChooser;
class ChatComposer;
class ChatConnectionControls;
class ChatHeader;
class ChatHistorySidebar;
class ChatPageState;
class ChatTranscript;
class ReplyAnnouncer;
class ThemedLabel;

// The chat page, the whole of the home page: the history sidebar, the header with the chat and connection
// controls, then the open chat's transcript with the composer below it, or, for an empty chat, the welcome
// with the composer and this Mac's overview. While shown it fetches the chat list once (again when the user
// changes) and the open chat's newest messages every 8 s; while the window is active it checks one computer
// task's activity every 5 s.
class TolmChatPageView final : public QWidget {
    Q_OBJECT

public:
    explicit TolmChatPageView(ChatPageModels models, QWidget* parent = nullptr);
    ~TolmChatPageView() override;

    static constexpr qint64 messagesPeriod = 8000;
    static constexpr qint64 activityPeriod = 5000;

    // The welcome's first line for a user's display name (none without a user) at an hour of the day.
    static QString greeting(const std::optional<QString>& displayName, int hour);
    // No messages, none loading, and a known history: the page shows its welcome.
    bool empty() const;

    ChatPageState& state() const { return *m_state; }
    ChatHistorySidebar* sidebar() const { return m_sidebar; }
    ChatHeader* header() const { return m_header; }
    ChatConnectionControls* connectionControls() const { return m_controls; }
    // The transcript while the page is not empty.
    ChatTranscript* transcript() const;
    QScrollArea* welcome() const { return m_welcome; }
    ThemedLabel* greetingLabel() const { return m_greeting; }
    ChatComposer* composer() const { return m_composer; }
    // The status element a screen reader hears the chat's replies from.
    ReplyAnnouncer* replyAnnouncer() const { return m_announcer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void renderGreeting();
    void openedChat();
    void restartThreadLoop();
    void restartActivityLoop();
    void threadPass(quint64 generation, bool first);
    void activityPass(quint64 generation);
    QString activityKey() const;

    ChatPageModels m_models;
    ChatPageState* m_state;
    ChatHistorySidebar* m_sidebar;
    QWidget* m_rule;
    ChatHeader* m_header;
    ChatConnectionControls* m_controls;
    QScrollArea* m_welcome;
    ThemedLabel* m_greeting;
    QVBoxLayout* m_welcomeComposer;
    QWidget* m_conversation;
    QVBoxLayout* m_conversationColumn;
    QVBoxLayout* m_conversationComposer;
    QPointer<ChatTranscript> m_transcript;
    std::unique_ptr<ChatAttachmentChooser> m_ownChooser;
    ChatComposer* m_composer;
    ReplyAnnouncer* m_announcer;
    std::optional<bool> m_shownEmpty;
    QString m_openChat;

    std::optional<QString> m_threadUser;
    quint64 m_threadGeneration = 0;
    std::unique_ptr<Timer> m_threadTimer;
    QString m_activityKey;
    quint64 m_activityGeneration = 0;
    std::unique_ptr<Timer> m_activityTimer;
};

} // namespace tolm
