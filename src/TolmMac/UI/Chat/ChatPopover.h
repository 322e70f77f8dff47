#pragma once

#include <QFrame>

namespace tolm {

// A panel that opens below the control it belongs to and closes on a click outside or Escape, telling so.
class ChatPopover final : public QFrame {
    Q_OBJECT

public:
    explicit ChatPopover(QWidget* content, QWidget* parent = nullptr);

    // Opens below the anchor, centred on it, kept on the anchor's screen.
    void open(QWidget* anchor);

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolm
