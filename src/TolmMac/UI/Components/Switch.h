#pragma once

#include <QAbstractButton>

namespace tolm {

// A small on/off switch.
class Switch final : public QAbstractButton {
    Q_OBJECT

public:
    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The track with room around it for the focus ring.
    static QSize idealSize();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolm
