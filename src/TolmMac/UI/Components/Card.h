#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tolm {

// The raised container of a page section: its content padded on every edge, spanning the width offered with
// the content on the leading side, on a rounded rectangle with a hairline border. Callers always choose the
// padding; most cards use 18.
class Card final : public QWidget {
    Q_OBJECT

public:
    explicit Card(double padding, QWidget* parent = nullptr);

    // The layout the card's content goes into.
    QVBoxLayout* contentLayout() const { return m_layout; }
    double padding() const { return m_padding; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_padding;
    QVBoxLayout* m_layout;
};

} // namespace tolm
