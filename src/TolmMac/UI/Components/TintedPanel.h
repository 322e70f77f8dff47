#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

namespace tolm {

// A rounded area washed with one theme colour, optionally outlined in it, for the lid-closed page's
// explanation, helper notice and readings.
class TintedPanel final : public QWidget {
    Q_OBJECT

public:
    struct Look {
        Theme::Name fill;
        double fillOpacity = 1;
        std::optional<Theme::Name> border;
        double borderOpacity = 1;
        double cornerRadius = 12;
    };

    explicit TintedPanel(Look look, QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace tolm
