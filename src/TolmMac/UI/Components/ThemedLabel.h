#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QFont>
#include <QLabel>

namespace tolm {

// A plain-text label in the text font whose colour follows the look. Outside text is never read as markup.
class ThemedLabel final : public QLabel {
    Q_OBJECT

public:
    ThemedLabel(const QString& text, double pixelSize, Theme::Name color,
                QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);

    void setColor(Theme::Name color);
    Theme::Name color() const { return m_color; }

private:
    void applyColor();

    Theme::Name m_color;
};

} // namespace tolm
