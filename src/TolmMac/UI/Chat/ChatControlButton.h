#pragma once

#include "TolmMac/UI/Chat/ChatControlGlyph.h"

#include <QAbstractButton>
#include <QFont>

namespace tolm {

// A chat control: a line glyph in a 34-point rounded square that fills on hover and press, shows a focus
// ring in the accent colour and fades when disabled. Tab reaches it; Space and Return press it.
class ChatControlButton final : public QAbstractButton {
    Q_OBJECT

public:
    ChatControlButton(ChatControlGlyph::Kind kind, const QString& accessibleName, QWidget* parent = nullptr);
    // The same control showing a named symbol instead of a line glyph.
    ChatControlButton(const QString& symbol, double symbolSize, QFont::Weight weight,
                      const QString& accessibleName, QWidget* parent = nullptr);

    ChatControlGlyph::Kind kind() const { return m_kind; }
    bool hovering() const { return m_hovering; }
    QSize sizeHint() const override { return {34, 34}; }

    // Reports the pointer over the button, as a pointer entering does.
    void setHovering(bool hovering);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ChatControlGlyph::Kind m_kind = ChatControlGlyph::Kind::sidebar;
    QString m_symbol;
    double m_symbolSize = 0;
    QFont::Weight m_weight = QFont::Normal;
    bool m_hovering = false;
};

} // namespace tolm
