#pragma once

#include <QWidget>

namespace tolm {

// One short bar per step of a flow, filled up to the current step; read as "<title>, step n of m".
class StepIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit StepIndicator(int count, QWidget* parent = nullptr);

    // `index` counts from zero.
    void setCurrent(int index, const QString& title);
    int current() const { return m_current; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    int m_current = 0;
};

} // namespace tolm
