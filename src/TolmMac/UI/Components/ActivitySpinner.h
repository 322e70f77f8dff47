#pragma once

#include <QWidget>

class QVariantAnimation;

namespace tolm {

// An indeterminate progress mark: an arc turning while shown, still with reduced motion.
class ActivitySpinner final : public QWidget {
    Q_OBJECT

public:
    explicit ActivitySpinner(int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_turn;
    double m_angle = 0;
};

} // namespace tolm
