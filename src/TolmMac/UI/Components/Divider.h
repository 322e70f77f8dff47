#pragma once

#include <QWidget>

namespace tolm {

// A one-point line in the theme's line colour, across or down its parent.
class Divider final : public QWidget {
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolm
