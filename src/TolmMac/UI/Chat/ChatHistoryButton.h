#pragma once

#include "TolmMac/UI/Components/HoverRow.h"

namespace tolm {

// A button of the chat history: "New chat" or one chat. A rounded fill marks the open chat and the pointer;
// a pinned chat carries a pin. The open chat reads as checked to assistive technology.
class ChatHistoryButton final : public HoverRow {
    Q_OBJECT

public:
    ChatHistoryButton(const QString& title, const QString& symbol, double pixelSize,
                      QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setPinned(bool pinned);
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    bool pinned() const { return m_pinned; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Clicking never changes the checked state: it follows the open chat.
    void nextCheckState() override {}

private:
    QString m_symbol;
    bool m_selected = false;
    bool m_pinned = false;
};

} // namespace tolm
