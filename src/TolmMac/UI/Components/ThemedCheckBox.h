#pragma once

#include <QCheckBox>

namespace tolm {

// A check box drawn in the theme's colours: a box outlined in the secondary colour that stands out from the
// panel in either look, filled with the accent and ticked when checked.
class ThemedCheckBox final : public QCheckBox {
    Q_OBJECT

public:
    explicit ThemedCheckBox(const QString& text, QWidget* parent = nullptr);

    // Where the box is drawn, in the widget's coordinates.
    QRectF boxRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool m_keyboardFocus = false;
};

} // namespace tolm
