#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QFont>
#include <QWidget>

namespace tolm {

// One symbol picture, square, tinted with a theme colour. The name is kept in the "symbol" property.
class SymbolView final : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString& symbol, double pixelSize, Theme::Name color, QWidget* parent = nullptr);
    SymbolView(const QString& symbol, double pixelSize, Theme::Name color, QFont::Weight weight,
               QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setColor(Theme::Name color);
    Theme::Name color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_size;
    Theme::Name m_color;
    QFont::Weight m_weight = QFont::Normal;
};

} // namespace tolm
