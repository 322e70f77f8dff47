#pragma once

#include <QListView>

namespace tolm {

// A list of rows that act like buttons: a click, Return, Enter or Space on a row chooses it; a row its model
// does not enable ignores them. Rows are drawn by the view's delegate, which also shows hover and the
// keyboard focus ring; nothing is ever selected.
class RowListView : public QListView {
    Q_OBJECT

public:
    explicit RowListView(QWidget* parent = nullptr);

    // Makes the view exactly as tall as its rows, for lists that do not scroll on their own.
    void setFitsRows(bool fits);
    // The most a list that fits its rows may take; past it the list scrolls, so that every row stays
    // reachable.
    void setMostHeight(int height);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Chooses the row if its model enables it.
    void choose(int row);

Q_SIGNALS:
    void chosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // The height of every row together.
    virtual int rowsHeight() const;

private:
    void refit();

    bool m_fitsRows = false;
    int m_mostHeight = QWIDGETSIZE_MAX;
    int m_pressedRow = -1;
};

} // namespace tolm
