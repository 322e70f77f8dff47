#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QAbstractButton>

namespace tolm {

// A borderless button that is only a symbol centred in a fixed frame, clickable over the whole frame; its
// accessible name says what it does. Tab reaches it; Space and Return press it.
class ChatIconButton final : public QAbstractButton {
    Q_OBJECT

public:
    ChatIconButton(const QString& symbol, double symbolSize, Theme::Name color, QSize frame,
                   const QString& accessibleName, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_symbol;
    double m_symbolSize;
    Theme::Name m_color;
    QSize m_frame;
};

} // namespace tolm
