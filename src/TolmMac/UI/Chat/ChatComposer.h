#pragma once

#include "Platform/Pasteboard.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace tolm {

class ActivitySpinner;
class ChatAttachmentChooser;
class ChatAttachmentDropDelegate;
class ChatAttachmentStrip;
class ChatComposerBox;
class ChatControlButton;
class ChatDropOverlay;
class ChatIconButton;
class ChatPageState;
class ChatPageStore;
class ChatSendButton;
class ChatTextButton;
class ComposerInput;
class ThemedLabel;

// Where the user writes to the open chat: the chat's failure with "Retry reply", a failed attachment, then
// the rounded box with the draft's attachments, the attach button, the editor bound to the store's draft, a
// spinner while attachments are prepared and the send or stop button, and a notice when the draft is too
// long. Files and images pasted or dropped onto the box or the editor become attachments. The editor is made
// anew for each chat, with that chat's draft and the caret at its end.
class ChatComposer final : public QWidget {
    Q_OBJECT

public:
    ChatComposer(ChatPageStore& store, ChatPageState& state, ChatAttachmentChooser& chooser,
                 QWidget* parent = nullptr);
    ~ChatComposer() override;

    // Opens the file chooser; files chosen after the user moved to another chat are dropped by the store.
    void chooseAttachments();
    // Hands the pasteboard's files, or else its images, to the store; false when it has none, or when the
    // store cannot take attachments now and the pasteboard has text to paste instead.
    bool attachFromPasteboard(const Pasteboard& pasteboard);

    ThemedLabel* errorLabel() const { return m_error; }
    ChatTextButton* retryButton() const { return m_retry; }
    QWidget* attachmentErrorRow() const { return m_attachmentErrorRow; }
    ThemedLabel* attachmentErrorLabel() const { return m_attachmentError; }
    ChatIconButton* dismissAttachmentErrorButton() const { return m_dismiss; }
    ChatComposerBox* box() const { return m_box; }
    ChatAttachmentStrip* attachmentStrip() const { return m_strip; }
    ChatControlButton* attachButton() const { return m_attach; }
    // The editor of the open chat.
    ComposerInput* input() const;
    ActivitySpinner* spinner() const { return m_spinner; }
    ChatSendButton* sendButton() const { return m_send; }
    ChatDropOverlay* dropOverlay() const { return m_overlay; }
    ThemedLabel* limitNotice() const { return m_limit; }
    // The composer's own controls in the order Tab visits them.
    QList<QWidget*> tabOrder() const;

    static const QString notNowText;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeInput();
    void submit();
    void sendOrStop();
    void renderReply();
    void renderDraft();
    void renderAttachments();
    void renderComposing();
    void renderOverlay();
    void openedChat();
    void orderTabs();

    ChatPageStore& m_store;
    ChatPageState& m_state;
    ChatAttachmentChooser& m_chooser;
    QWidget* m_errorRow;
    ThemedLabel* m_error;
    ChatTextButton* m_retry;
    QWidget* m_attachmentErrorRow;
    ThemedLabel* m_attachmentError;
    ChatIconButton* m_dismiss;
    ChatComposerBox* m_box;
    QWidget* m_stripRow;
    ChatAttachmentStrip* m_strip;
    QHBoxLayout* m_inputRow;
    ChatControlButton* m_attach;
    QWidget* m_inputFrame;
    QPointer<ComposerInput> m_input;
    QString m_inputChat;
    ActivitySpinner* m_spinner;
    QWidget* m_spinnerFrame;
    ChatSendButton* m_send;
    ThemedLabel* m_limit;
    ChatDropOverlay* m_overlay;
    ChatAttachmentDropDelegate* m_drop;
};

} // namespace tolm
