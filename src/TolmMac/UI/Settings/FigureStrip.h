#pragma once

#include <QWidget>

namespace tolm {

// A raised rounded band with a hairline border that holds a row of figures.
class FigureStrip final : public QWidget {
    Q_OBJECT

public:
    explicit FigureStrip(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolm
