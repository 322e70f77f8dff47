#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace tolm {

class SendButton;

// The follow-up composer of a live session: a field that grows from one to six lines and a round send
// button. Return sends (Shift+Return starts a new line); the owner decides what sending does.
class FollowUpBar final : public QWidget {
    Q_OBJECT

public:
    explicit FollowUpBar(QWidget* parent = nullptr);

    QString draft() const;
    void setDraft(const QString& draft);
    void setPlaceholder(const QString& placeholder);
    // The field takes text only while the conversation can take a follow-up.
    void setFieldEnabled(bool enabled);
    void setSendEnabled(bool enabled);

    QPlainTextEdit* field() const { return m_field; }
    SendButton* sendButton() const { return m_send; }

Q_SIGNALS:
    void draftEdited();
    // The field was submitted or the send button pressed.
    void sendRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    QWidget* m_frame;
    QPlainTextEdit* m_field;
    SendButton* m_send;
};

} // namespace tolm
