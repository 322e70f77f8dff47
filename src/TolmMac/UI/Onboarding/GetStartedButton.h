#pragma once

#include <QAbstractButton>

namespace tolm {

// The welcome's forward button: its title and an arrow on a filled, rounded rectangle.
class GetStartedButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit GetStartedButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolm
