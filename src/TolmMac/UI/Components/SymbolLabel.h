#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QWidget>

namespace tolm {

class ThemedLabel;
class SymbolView;

// A symbol before a wrapped line of plain text, both in one colour; read by assistive technology as the text.
class SymbolLabel final : public QWidget {
    Q_OBJECT

public:
    SymbolLabel(const QString& symbol, const QString& text, double pixelSize, Theme::Name color,
                QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QString symbol() const;
    ThemedLabel* label() const { return m_label; }

private:
    SymbolView* m_symbol;
    ThemedLabel* m_label;
};

} // namespace tolm
