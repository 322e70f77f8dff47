#pragma once

#include "TolmMac/UI/Components/Theme.h"

#include <QAbstractButton>

namespace tolm {

// A borderless text button of the chat page: plain text in one colour, faded when disabled, with a focus
// ring. Tab reaches it; Space and Return press it.
class ChatTextButton final : public QAbstractButton {
    Q_OBJECT

public:
    ChatTextButton(const QString& text, double pixelSize, Theme::Name color, QMargins padding = {},
                   QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Theme::Name m_color;
    QMargins m_padding;
};

} // namespace tolm
