#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QAbstractButton>
#include <QFont>

namespace tolm {

// A borderless button that is only a symbol; its accessible name says what it does.
class SymbolButton final : public QAbstractButton {
    Q_OBJECT

public:
    SymbolButton(const QString& symbol, double pixelSize, Theme::Name color, const QString& accessibleName,
                 QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setWeight(QFont::Weight weight);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_size;
    Theme::Name m_color;
    QFont::Weight m_weight = QFont::Normal;
};

} // namespace tolm
