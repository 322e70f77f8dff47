#pragma once

#include <QSpinBox>

namespace tolm {

// A stepper: up and down arrows beside a value that a label of the caller's shows, without a text field of
// its own. Every step lands on a multiple of the single step, a value off the steps moving to the next one,
// and only stepping (arrow keys, Page Up and Down, clicks, assistive technology) changes the value: typing
// does nothing, so nothing is stored half-typed.
class Stepper final : public QSpinBox {
    Q_OBJECT

public:
    explicit Stepper(QWidget* parent = nullptr);

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    StepEnabled stepEnabled() const override;

private:
    bool m_keyboardFocus = false;
};

} // namespace tolm
