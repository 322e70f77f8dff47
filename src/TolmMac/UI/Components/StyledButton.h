#pragma once

#include "TolmMac/UI/Components/ButtonLook.h"

#include <QAbstractButton>
#include <QPainterPath>

namespace tolm {

// A push button drawn in one of the application's three styles, with an optional leading symbol.
class StyledButton : public QAbstractButton {
    Q_OBJECT

public:
    StyledButton(ButtonKind kind, bool large, const QString& text, QWidget* parent = nullptr);

    // Qt reads a button's text as markup, where "&" marks an Alt shortcut and is left out of the spoken name;
    // this button shows, names and measures its text as given, so an "&" stays an "&" and makes no shortcut.
    void setText(const QString& text);
    QString text() const;

    ButtonKind kind() const { return m_kind; }
    bool isLarge() const { return m_large; }
    // The compact size; a large button stays large.
    void setSmall(bool small);
    bool isSmall() const { return m_small; }
    bool isHovering() const { return m_hovering; }
    // The system symbol name drawn before the text, or empty for none.
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }

    ButtonLook look() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPainterPath shape(const QRectF& rect, double cornerRadius) const;

    ButtonKind m_kind;
    bool m_large;
    bool m_small = false;
    bool m_hovering = false;
    QString m_symbol;
};

} // namespace tolm
