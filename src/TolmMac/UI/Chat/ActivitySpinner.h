#pragma once

#include <QTimer>
#include <QWidget>

namespace tolm {

// A small indeterminate progress mark: twelve spokes whose brightness turns round while it shows. With
// reduced motion it stands still.
class ActivitySpinner final : public QWidget {
    Q_OBJECT

public:
    explicit ActivitySpinner(int side = 16, QWidget* parent = nullptr);

    // The spoke drawn brightest, 0 to 11; the renders of the gallery fix it.
    void setPhase(int phase);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_phase = 0;
};

} // namespace tolm
