#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

namespace tolm {

// The window's backdrop. Linux desktops offer no blur behind windows, so it is a plain fill of a theme
// colour.
class VisualEffectBackground final : public QWidget {
    Q_OBJECT

public:
    explicit VisualEffectBackground(Theme::Name fill = Theme::Name::sidebar, QWidget* parent = nullptr);

    void setFill(Theme::Name fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme::Name m_fill;
};

} // namespace tolm
