#pragma once

#include <QAbstractButton>

namespace tolm {

// The composer's round send button, which turns into a stop button while a reply runs: an upward arrow or
// a square on an ink circle while it can act, on a faint grey one otherwise. Tab reaches it; Space and
// Return press it.
class ChatSendButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ChatSendButton(QWidget* parent = nullptr);

    // What the button shows and does: stop while a reply runs, else send when a message can be sent.
    void setState(bool sending, bool canSend);
    bool stops() const { return m_sending; }
    // Drawn on the ink circle: a reply runs or a message can be sent.
    bool active() const { return m_sending || m_canSend; }
    QString symbol() const;

    QSize sizeHint() const override { return {side, side}; }

    static constexpr int side = 32;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_sending = false;
    bool m_canSend = false;
};

} // namespace tolm
