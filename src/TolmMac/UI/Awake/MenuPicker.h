#pragma once

#include <QComboBox>

namespace tolm {

// A pop-up menu of choices drawn in the theme's colours, with the focus ring in the accent colour. Only
// `activated` reports the user's pick; setting the value from the model reports nothing.
class MenuPicker final : public QComboBox {
    Q_OBJECT

public:
    MenuPicker(const QString& accessibleName, const QString& identifier, QWidget* parent = nullptr);

    // Shows the item holding this value without reporting a pick.
    void showValue(const QVariant& value);
    QVariant value() const { return currentData(); }

Q_SIGNALS:
    void picked(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();
};

} // namespace tolm
