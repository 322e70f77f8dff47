#pragma once

#include "TolmMac/App/LinkState.h"

#include <QAbstractButton>

class QHBoxLayout;

namespace tolm {

class StatusDot;
class ThemedLabel;

// "This Mac" in the chat header: a capsule with this Mac's link as a coloured dot and the number of approvals
// waiting; it opens the Mac's overview.
class ChatMacStatusButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ChatMacStatusButton(QWidget* parent = nullptr);

    void setStatus(const LinkState& link, qsizetype waiting);
    // The text of the waiting count; empty when nothing waits.
    QString waitingText() const;
    StatusDot* dot() const { return m_dot; }

    static QString waiting(qsizetype count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    StatusDot* m_dot = nullptr;
    ThemedLabel* m_waiting;
    QHBoxLayout* m_row;
};

} // namespace tolm
