#pragma once

#include "TolmMac/UI/Components/HoverRow.h"

#include <QString>

namespace tolm {

// One row of the chat search panel: a found chat (title, optional excerpt, optional trailing label) or a
// quick action (symbol, title, shortcut hint). The highlighted row and a pressed row are filled with the
// selection colour, a row under the pointer with the hover colour. Hovering never moves the highlight.
class ChatSearchRow final : public HoverRow {
    Q_OBJECT

public:
    struct Content {
        QString symbol;
        QString title;
        // A chat's excerpt under its title; empty for none.
        QString excerpt;
        // Small text at the trailing end: the "Tolm" label of a recent chat or an action's shortcut.
        QString trailing;
        bool trailingIsHint = false;
        int height = 38;
    };

    explicit ChatSearchRow(Content content, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Content m_content;
    bool m_highlighted = false;
};

} // namespace tolm
