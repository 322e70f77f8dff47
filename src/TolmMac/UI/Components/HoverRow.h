#pragma once

#include <QAbstractButton>

namespace tolm {

// A row that acts as a button: it knows whether the pointer is over it, and Return or Enter press it as Space
// does. Subclasses draw it and choose how it takes the keyboard focus.
class HoverRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit HoverRow(QWidget* parent = nullptr);

    bool hovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_hovered = false;
};

} // namespace tolm
